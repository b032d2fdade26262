// tilvera-render run as a program: a trace that cannot be written, memory or
// file size that runs out, and fonts that are missing.

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

// The trace of seed 1's second tree alone outgrows the stream's buffer, so a
// full device fails it there. Replayed from the numbers of three trees and
// asked for a fourth, a run that went on drawing would run out of numbers
// first; one that stops at the failed tree reports the write error instead.
TEST(ProgramFaults, ATraceThatCannotBeWrittenStopsTheDrawingAtTheTreeItFailedIn) {
  const ScratchDir dir;
  ASSERT_EQ(runProgram({"--seed", "1", "--trees", "3", "--trace", dir.file("three.trace")}).status,
            0);
  std::string numbers;
  for (const std::string& line : linesOf(readFile(dir.file("three.trace"))))
    if (line.starts_with("u ")) numbers += line.substr(2) + "\n";
  const std::string uniforms = dir.write("three.uniforms", numbers);

  const ProgramRun run = runProgram(
      {"--uniforms", uniforms, "--trees", "4", "--trace", "/dev/full", "--png", dir.file("t.png")});
  expectRefused(run, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"three.trace", "three.uniforms"}));
}

// The whole picture is still in the stream's buffer when it is finished: a
// full device shows only then, and must fail the run, not pass for success.
TEST(ProgramFaults, APictureThatCannotBeWrittenFailsTheRunAndLeavesNoTrace) {
  const ScratchDir dir;
  const ProgramRun run =
      runProgram({"--seed", "1", "--png", "/dev/full", "--trace", dir.file("t.trace")});
  expectRefused(run, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(dir.entries().empty());
}

// Makes every write of exactly `size` bytes fail with ENOSPC, for the process
// and what it runs: a disk that is full for one flush of a stream's buffer,
// and has room again for the shorter last one.
bool failWritesOfSize(std::size_t size) {
  constexpr auto argument = [](int index, bool high) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * index + (high ? 4 : 0));
  };
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 7),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2, false)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(size), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2, true)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(size >> 32), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A write that fails while a later one goes through (a full disk that gets
// room again) loses what the stream held, though the last flush succeeds:
// the run must fail all the same, and leave nothing. The trace of three
// trees fills the stream's megabyte buffer more than once.
TEST(ProgramFaults, AWriteThatFailsOnceFailsTheRunThoughTheLastFlushSucceeds) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the filter is written for x86-64";
#endif
  const ScratchDir dir, streams;
  const std::string trace = dir.file("tree.trace");
  const pid_t pid = startPreparedProgram({"--seed", "1", "--trees", "3", "--trace", trace},
                                         streams.file("out"), streams.file("err"),
                                         [] { return failWritesOfSize(std::size_t{1} << 20); });
  const ProgramRun run = endedRun(waitForProgram(pid), streams.file("out"), streams.file("err"));
  expectRefused(run, "cannot write " + trace + ": No space left on device");
  EXPECT_TRUE(dir.entries().empty());
}

// Memory that runs out ends the run like any other fault: one line, status 2,
// and no temporary left behind, whether the stream buffers cannot be had or
// libpng, or the compressor beneath it, finds none while the picture is written.
TEST(ProgramFaults, MemoryThatRunsOutIsReportedAndLeavesNothing) {
  struct Case {
    const char* what;
    const char* preload;
    bool replacesTheAllocator;
  };
  const Case cases[] = {
      {"stream buffers", TILVERA_NO_MEMORY_FOR_BUFFERS, true},
      {"libpng's writer", TILVERA_NO_MEMORY_FOR_PNG_WRITER, false},
      {"the compressor", TILVERA_NO_MEMORY_FOR_COMPRESSION, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator takes the place of one preloaded.
    if (c.replacesTheAllocator) continue;
#endif
    const ScratchDir dir;
    const ProgramRun run = [&] {
      const Preloaded noMemory(c.preload);
      return runProgram(
          {"--seed", "1", "--png", dir.file("t.png"), "--trace", dir.file("t.trace")});
    }();
    expectRefused(run, "tilvera-render: out of memory");
    // A sanitizer build notes each allocation it refuses ("==PID==WARNING:
    // ..."); those lines are not the program's.
    std::vector<std::string> lines = linesOf(run.err);
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("=="); });
    EXPECT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}

// Past a file size limit (ulimit -f) the write fails and says so, as any other
// write error does, instead of the signal killing the run midway.
TEST(ProgramFaults, AFileSizeLimitFailsTheWriteAndLeavesNothing) {
  const ScratchDir dir, streams;
  struct rlimit size {};
  ::getrlimit(RLIMIT_FSIZE, &size);
  const struct rlimit limited = {100 * 1024, size.rlim_max};
  ::setrlimit(RLIMIT_FSIZE,
              &limited);  // the program inherits it; this process writes nothing meanwhile
  const pid_t pid = startProgram({"--seed", "1", "--trees", "300", "--trace", dir.file("t")},
                                 streams.file("out"), streams.file("err"));
  ::setrlimit(RLIMIT_FSIZE, &size);
  const ProgramRun run = endedRun(waitForProgram(pid), "", streams.file("err"));
  expectRefused(run, "cannot write " + dir.file("t") + ": File too large");
  EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(dir.entries().empty());
}

// Started with hardly a descriptor to spare (a starved parent, a tight
// ulimit -n in a service), a run either writes both outputs or fails naming
// the one it could not write, and in either case leaves no temporary behind.
// The limits sweep past the point where the program has enough, wherever that
// lies on a given system.
TEST(ProgramFaults, FewDescriptorsToSpareWriteEverythingOrLeaveNothing) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own runtime needs descriptors too: it looks at a virtual
  // call's table through a pipe, and with no descriptor left for the pipe it
  // takes a sound table for a bad one and stops the run midway.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  bool someFailed = false, someWrote = false;
  for (rlim_t limit = 4; limit <= 16; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    const ScratchDir dir, streams;
    const std::string png = dir.file("tree.png"), trace = dir.file("tree.trace");
    // Only the standard streams go with it, so that the limit is what the
    // program itself has to spare, whatever this process holds open.
    const auto starved = [limit] {
      ::close_range(3, ~0U, 0);
      struct rlimit files {};
      ::getrlimit(RLIMIT_NOFILE, &files);
      files.rlim_cur = limit;
      return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
    };
    const pid_t pid = startPreparedProgram({"--seed", "1", "--png", png, "--trace", trace},
                                           streams.file("out"), streams.file("err"), starved);
    const ProgramRun run = endedRun(waitForProgram(pid), "", streams.file("err"));
    if (run.status == 0) {
      someWrote = true;
      EXPECT_EQ(dir.entries(), (std::set<std::string>{"tree.png", "tree.trace"}));
      EXPECT_TRUE(readFile(png).starts_with("\x89PNG\r\n\x1a\n"));
    } else {
      someFailed = true;
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_TRUE(run.err.find("cannot write " + png + ": ") != std::string::npos ||
                  run.err.find("cannot write " + trace + ": ") != std::string::npos)
          << run.err;
      EXPECT_TRUE(dir.entries().empty());
    }
  }
  // Both ends of the sweep were reached, or it tested nothing of the kind.
  EXPECT_TRUE(someFailed);
  EXPECT_TRUE(someWrote);
}

// A disk may report a lost write only when asked to make the data last: that
// fails the run, the file it would have replaced stays as it was, and no
// temporary is left beside it.
TEST(ProgramFaults, ASyncThatFailsFailsTheRunAndKeepsTheOldFile) {
  struct Case {
    const char* option;
    bool replaces;
  };
  for (const Case c :
       {Case{"--png", true}, Case{"--trace", true}, Case{"--png", false}, Case{"--trace", false}}) {
    SCOPED_TRACE(std::string(c.option) + (c.replaces ? " over an old file" : " as a new file"));
    const ScratchDir dir;
    const std::string target = dir.file("out");
    if (c.replaces) dir.write("out", "old content");
    const ProgramRun run = [&] {
      const Preloaded syncFails(TILVERA_SYNC_FAILS);
      return runProgram({"--seed", "1", c.option, target});
    }();
    expectRefused(run, "cannot write " + target + ": Input/output error");
    if (c.replaces) {
      EXPECT_EQ(readFile(target), "old content");
      EXPECT_EQ(dir.entries(), std::set<std::string>{"out"});
    } else {
      EXPECT_TRUE(dir.entries().empty());
    }
  }
}

// Without a single face the picture is drawn all the same, and the one warning
// names this program, not the window program.
TEST(ProgramFaults, NoFontWarnsOnceUnderItsOwnNameAndStillDraws) {
  const ScratchDir dir;
  const std::string config =
      dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  const ProgramRun run = [&] {
    const ScopedVariable fonts("FONTCONFIG_FILE", config);
    return runProgram({"--seed", "1", "--png", dir.file("tree.png")});
  }();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "tilvera-render: no usable font; drawing without the banner\n");
  EXPECT_TRUE(readFile(dir.file("tree.png")).starts_with("\x89PNG\r\n\x1a\n"));
}

// Without either wanted face, whatever face the system offers draws the
// banner, without a warning.
TEST(ProgramFaults, WithoutTheWantedFacesAnyOtherFaceDrawsTheBanner) {
  const std::string fonts = "/usr/share/fonts/truetype/dejavu";
  if (!std::filesystem::is_directory(fonts)) GTEST_SKIP() << "no " << fonts << " to offer";
  const ScratchDir dir;
  const std::string none =
      dir.write("none.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  const std::string other = dir.write(
      "other.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts + "</dir><cachedir>" +
                        dir.file("cache") + "</cachedir></fontconfig>\n");
  const auto runWithFonts = [&](const std::string& config, const std::string& png) {
    const ScopedVariable fonts("FONTCONFIG_FILE", config);
    return runProgram({"--seed", "1", "--png", dir.file(png)});
  };
  const ProgramRun run = runWithFonts(other, "other.png");
  const ProgramRun bare = runWithFonts(none, "bare.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_FALSE(readFile(dir.file("other.png")) == readFile(dir.file("bare.png")))
      << "the banner is missing";
}

}  // namespace
}  // namespace tilvera::testing

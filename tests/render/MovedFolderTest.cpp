// tilvera-render's outputs when another process renames or moves the folder
// they go to while the trees are drawn: the folder gets its output where it
// now is, and a run that fails or is ended by a signal leaves no temporary
// there either.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"
#include "render/OutputFile.h"

namespace tilvera::testing {
namespace {

// Every name in a folder, hidden ones included; for a folder moved away from
// its ScratchDir's path.
std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::size_t openDescriptorCount() {
  const std::filesystem::directory_iterator descriptors("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(descriptors), end(descriptors)));
}

// The picture's folder is moved once its temporary exists; the trace's folder
// is left alone. Published together, both outputs are new, never the trace
// alone, and the moved folder holds the picture and nothing else; never
// published (the run failed), the moved folder holds nothing. Either way
// every descriptor the outputs opened is closed again.
TEST(OutputFile, AFolderMovedBeforePublishingGetsItsOutputWhereItNowIs) {
  for (const bool published : {false, true}) {
    SCOPED_TRACE(published ? "published" : "never published");
    const ScratchDir dir, folder;
    const std::string trace = dir.write("tree.trace", "old trace"), moved = dir.file("moved");
    const std::size_t descriptorsBefore = openDescriptorCount();
    {
      OutputFile png(folder.file("tree.png")), traced(trace);
      std::fputs("new picture", png.stream());
      std::fputs("new trace", traced.stream());
      ASSERT_EQ(::rename(folder.file("").c_str(), moved.c_str()), 0);
      if (published) {
        EXPECT_NO_THROW(publishTogether({&traced, &png}));
      }
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << "a descriptor was left open";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"moved", "tree.trace"}));
    EXPECT_EQ(readFile(trace), published ? "new trace" : "old trace");
    if (published) {
      EXPECT_EQ(entriesOf(moved), std::set<std::string>{"tree.png"});
      EXPECT_EQ(readFile(moved + "/tree.png"), "new picture");
    } else {
      EXPECT_TRUE(entriesOf(moved).empty());
    }
  }
}

// All the reader gets from a pipe it opened before any writer, till the writer
// closes it. It waits for data rather than reading at once: before the writer
// has opened its end, a read would find the pipe ended.
std::string drained(int reader) {
  std::string got;
  char buffer[65536];
  for (;;) {
    pollfd ready{reader, POLLIN, 0};
    if (::poll(&ready, 1, hungAfterSeconds * 1000) <= 0) return got;
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      return got;
    }
  }
}

// The trace goes to a named pipe that is read only once the picture's folder
// has been moved: the run blocks on the full pipe and cannot publish the
// picture before (two trees, so that the trace is far more than the pipe
// holds). Then the run ends well with the picture in the moved folder, or
// fails when a folder has taken the picture's name there, or is ended by a
// signal; either way nothing else is left in the folder, and nothing is made
// again at its old path.
TEST(ProgramFaults, AFolderMovedWhileTheTreesAreDrawnGetsItsOutputWhereItNowIs) {
  const ScratchDir reference;
  const std::vector<std::string> twoTrees = {"--seed", "1", "--trees", "2"};
  std::vector<std::string> arguments = twoTrees;
  arguments.insert(arguments.end(),
                   {"--png", reference.file("tree.png"), "--trace", reference.file("tree.trace")});
  ASSERT_EQ(runProgram(arguments).status, 0);
  enum class Then { aSignal, aFolderTakesThePicturesName, readTheTrace };
  struct Case {
    Then then;
    const char* label;
  };
  for (const auto& [then, label] :
       {Case{Then::aSignal, "SIGTERM"},
        Case{Then::aFolderTakesThePicturesName, "a folder put in the picture's place"},
        Case{Then::readTheTrace, "the trace read"}}) {
    SCOPED_TRACE(label);
    const ScratchDir dir, folder, streams;
    const std::string fifo = dir.file("trace.fifo"), moved = dir.file("moved"),
                      png = folder.file("tree.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GT(readFile(reference.file("tree.trace")).size(),
              static_cast<std::size_t>(::fcntl(reader, F_GETPIPE_SZ)))
        << "the trace would not hold the run";
    arguments = twoTrees;
    arguments.insert(arguments.end(), {"--png", png, "--trace", fifo});
    const pid_t pid = startProgram(arguments, streams.file("out"), streams.file("err"));
    awaitTemporariesOrEnd(folder, pid, 1);
    ASSERT_EQ(folder.entries().size(), 1u) << readFile(streams.file("err"));
    ASSERT_EQ(::rename(folder.file("").c_str(), moved.c_str()), 0);

    std::string trace;
    if (then == Then::aSignal) {
      ::kill(pid, SIGTERM);
    } else {
      if (then == Then::aFolderTakesThePicturesName) {
        ASSERT_EQ(::mkdir((moved + "/tree.png").c_str(), 0700), 0);
      }
      trace = drained(reader);
    }
    const int waitStatus = waitForProgram(pid);
    ::close(reader);
    const ProgramRun run = endedRun(waitStatus, "", streams.file("err"));
    switch (then) {
      case Then::readTheTrace:
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(entriesOf(moved), std::set<std::string>{"tree.png"});
        EXPECT_TRUE(readFile(moved + "/tree.png") == readFile(reference.file("tree.png")));
        EXPECT_TRUE(trace == readFile(reference.file("tree.trace")));
        break;
      case Then::aFolderTakesThePicturesName:
        expectRefused(run, "cannot write " + png + ": Is a directory");
        EXPECT_EQ(entriesOf(moved), std::set<std::string>{"tree.png"});
        EXPECT_TRUE(std::filesystem::is_directory(moved + "/tree.png"));
        break;
      case Then::aSignal:
        EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM) << run.err;
        EXPECT_TRUE(entriesOf(moved).empty());
        break;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("")));
  }
}

}  // namespace
}  // namespace tilvera::testing

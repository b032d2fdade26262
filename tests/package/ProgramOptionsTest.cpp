/*
 * Holds handleProgramArguments to the status it returns and the text it writes to the output and
 * the error stream. Most tests go through run(), which builds a command line, lends it two string
 * streams and gathers the status and both texts into one Outcome. No status means the program goes
 * on to run, 0 that a request was answered, and 2 that an argument was refused or the answer could
 * not be written.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/ProgramOptions.h"

namespace tilvera {
namespace {

struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

Outcome run(std::vector<const char*> arguments) {
  // Index 0 holds the program's name, as in main's argv, so run({}) passes a count of 1 and the
  // real arguments start at index 1.
  arguments.insert(arguments.begin(), "tilvera");
  std::ostringstream out, err;
  const std::optional<int> status =
      handleProgramArguments(static_cast<int>(arguments.size()), arguments.data(), out, err);
  return {status, out.str(), err.str()};
}

TEST(ProgramOptions, WithoutArgumentsTheProgramRunsAndPrintsNothing) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, std::nullopt);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
}

TEST(ProgramOptions, HelpNamesTheKeysInSpanishAndEnglish) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const Outcome outcome = run({help});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("Usage: tilvera [-h | --help | --version]\n"));
    for (const char* phrase : {"q, Q", "quit", "pause until the next key", "Pulse Q para acabar",
                               "Otra para parar", "--version"})
      EXPECT_NE(outcome.out.find(phrase), std::string::npos) << phrase;
  }
}

TEST(ProgramOptions, VersionIsTheProjectVersion) {
  const Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "tilvera " TILVERA_VERSION "\n");
  EXPECT_EQ(outcome.err, "");
}

// Takes every write into its buffer and fails only when flushed, as a
// buffered stream to a full disk does: the text is not out until it is flushed.
class FailsWhenFlushed : public std::stringbuf {
 protected:
  // Flushing the owning stream calls this, and -1 makes it set badbit; writes before that still
  // succeed because the rest of stringbuf is unchanged.
  int sync() override { return -1; }
};

TEST(ProgramOptions, HelpOrVersionThatCannotBeWrittenIsAFailure) {
  for (const char* request : {"--help", "--version"}) {
    FailsWhenFlushed laterFailing;
    // A stream with a null buffer is bad from the start, so its first write fails. The other looks
    // good until it is flushed, so a status taken before the flush would be 0 instead of 2.
    std::ostream failingAtOnce(nullptr), failingAtTheFlush(&laterFailing);
    for (std::ostream* broken : {&failingAtOnce, &failingAtTheFlush}) {
      std::ostringstream err;
      const char* arguments[] = {"tilvera", request};
      EXPECT_EQ(handleProgramArguments(2, arguments, *broken, err), 2) << request;
      EXPECT_EQ(err.str(), "") << request;
    }
  }
}

TEST(ProgramOptions, TheFirstOfHelpAndVersionIsAnswered) {
  EXPECT_EQ(run({"--version", "--help"}).out, "tilvera " TILVERA_VERSION "\n");
  EXPECT_TRUE(run({"-h", "--version"}).out.starts_with("Usage: tilvera"));
}

TEST(ProgramOptions, AnyOtherArgumentIsRefusedWithOneUsageLine) {
  struct Case {
    std::vector<const char*> arguments;
    std::string named;  // the argument the message must name
  };
  // One bad argument refuses the whole line wherever it stands: --help before extra still prints
  // no help, so the arguments have to be checked before anything is written. Matching is exact, by
  // case and to the last character.
  const std::vector<Case> refused = {{{"--verbose"}, "--verbose"},
                                     {{"help"}, "help"},
                                     {{"-help"}, "-help"},
                                     {{"--Help"}, "--Help"},
                                     {{"-v"}, "-v"},
                                     {{"--version="}, "--version="},
                                     {{"--help=all"}, "--help=all"},
                                     {{""}, ""},
                                     {{"-"}, "-"},
                                     {{"--"}, "--"},
                                     {{"q"}, "q"},
                                     {{"--help", "extra"}, "extra"},
                                     {{"extra", "--help"}, "extra"},
                                     {{"--version", "-x"}, "-x"}};
  for (const Case& c : refused) {
    SCOPED_TRACE("argument '" + c.named + "'");
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "tilvera: unknown argument '" + c.named +
                               "'; usage: tilvera [-h | --help | --version]\n");
  }
}

}  // namespace
}  // namespace tilvera

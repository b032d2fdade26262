/*
 * Holds the fixed help and version texts of the command-line renderer as string literals and hands
 * them out as views. Nothing is allocated, formatted or written here, and the views stay valid for
 * the whole run because literals have static storage. The texts differ in their ending: the help
 * closes with a newline, the version does not, so printing code has to treat them differently.
 */
#include "render/Usage.h"

namespace tilvera {

std::string_view usageText() {
  // The raw literal keeps quotes and line breaks as typed, opens right after the parenthesis so no
  // blank line comes first, and would end early at a closing parenthesis followed by a double
  // quote. Its limits are plain text: 200 characters and 32 MiB repeat uniformsLineMaxChars and
  // uniformsFileMaxBytes and must be changed together with them. In its examples, 0.99999999
  // becomes 1 because the largest float below 1 is about 0.99999994.
  return R"(Usage: tilvera-render [--seed N | --uniforms FILE] [--trees K]
                      [--png FILE] [--trace FILE]

Draws K trees, one after another, exactly as tilvera draws them, on an
off-screen image of 637 x 439 pixels, without a window or a keyboard.

  --seed N         seed tree k with N + k - 1 (modulo 2^64) instead of the
                   time of day: the same N draws the same trees
  --uniforms FILE  take the random numbers from FILE, in order (see below);
                   - is standard input
  --trees K        the number of trees to draw (default 1)
  --png FILE       write the image after the last tree as PNG; - is
                   standard output
  --trace FILE     write every drawing primitive and random draw, one a line;
                   - is standard output
  -h, --help       show this text
  --version        show the version

Every option with a value may also be written as --option=value. Without
--png and --trace the trees are drawn and nothing is written: a check that
they can be. A run without --seed does not show the seed it took from the
clock: only its trace can draw the same trees again (see below).

Uniforms file: one number a line, written as decimal digits with an optional
point and an optional exponent (0, 0.25, .5, 3.05175781e-05), read as the
nearest single-precision value, which must be at least 0 and below 1.
Blanks around a number and blank lines are ignored. Refused: a sign (even
-0), hexadecimal, nan and inf, a value that rounds to 1 (0.99999999), and a
value that is not zero but rounds to 0 (1e-50); one that rounds to a
subnormal is taken as it is. Lines hold at most 200 characters, the file at
most 32 MiB. Running out of numbers is an error.

Trace, version 1: no header line; a run starts with the start-up "clear",
then "tree N" before each tree, followed by that tree's records:
  tree N | u V | clear | line X1 Y1 X2 Y2 C | circle CX CY R C | point X Y C |
  text X Y S | poll
with one blank between fields. Reals are the single-precision values handed
over, printed with "%.9g"; a colour C is red + 256 x green + 65536 x blue.
"text" gives the text position before printing and the text as the rest of
the line; "poll" is one keyboard poll (none ever finds a key). The values of
the "u" records, one a line, form a uniforms file that draws the same trees.

Output files appear whole or not at all: they are written beside the target
and renamed over it at the end. Standard output (/dev/stdout, /dev/fd/N), a
pipe or a device is written directly, as the trees are drawn. A file that may
be written but not replaced (in a directory that takes no new file, say) is
overwritten in place at the end, once its content is whole (waiting in TMPDIR
or beside it); only that last copy can be cut short, by a crash or a failing
disk. A file that is itself named - is given as ./-. A picture is not
written to a terminal.

Exit status: 0 when done; 2 for a bad argument, a bad or exhausted uniforms
file, an output that cannot be written, or memory that runs out, with one
line on standard error (a bad argument adds a second one, pointing here).
Interrupted, or with its reader gone, it removes its temporary files and
dies of the signal.
)";
}

std::string_view versionText() {
  // Adjacent literals are joined at compile time, so TILVERA_VERSION must expand to a quoted
  // string; a bare number or an undefined macro stops the build.
  return "tilvera-render " TILVERA_VERSION;
}

}  // namespace tilvera

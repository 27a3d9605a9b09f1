#!/usr/bin/env bash
# Fails when the program converts a path with the lenient UTF-8/UTF-16 pair of
# platform/win32/Utf16.h, which turns what it cannot carry into U+FFFD and so can name another
# file. Paths go through ToSystemPath, names the system hands out through SystemNameToUtf8. The
# rule, over the tracked sources of the program (not its tests):
#   - Utf8ToUtf16 and Utf16ToUtf8 are called only in the files below, which handle shown text:
#     console text, the system's error texts, message boxes and captions, menu and date texts;
#   - no call's argument names a path, a folder, a file, a directory or a name;
#   - each call's argument is written on the call's line, where this check reads it.
# Prints each call that breaks it, with its file and line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

shown_text_files=(
  platform/win32/Console.cpp
  platform/win32/ErrorText.cpp
  forms/win32/Dialogs.cpp
  app/win32/AppServices.cpp
)

git ls-files -z -- app exif formats forms platform rename ':!platform/win32/Utf16.*' |
  grep -z -E '\.(cpp|h)$' |
  xargs -0 perl -e '
    my %allowed = map { $_ => 1 } split / /, shift;
    my $found = 0;
    for my $file (@ARGV) {
      open(my $in, "<", $file) or die "$file: $!";
      while (my $line = <$in>) {
        my $calls = () = $line =~ /\b(?:Utf8ToUtf16|Utf16ToUtf8)\s*\(/g;
        my $whole = 0;
        # Each call, with its argument up to the matching parenthesis on the line.
        while ($line =~ /\b(Utf8ToUtf16|Utf16ToUtf8)\s*(\((?:[^()]++|(?2))*\))/g) {
          ++$whole;
          my ($call, $argument) = ($1, $2);
          my $why = !$allowed{$file} ? "outside the files of shown text"
                  : $argument =~ /path|folder|file|dir|name/i ? "on a path or a name"
                  : "";
          next if $why eq "";
          print "$file:$.: $call$argument: lenient conversion $why\n";
          $found = 1;
        }
        if ($whole != $calls) {
          print "$file:$.: a lenient conversion whose argument goes on past the line\n";
          $found = 1;
        }
      }
    }
    exit $found;
  ' "${shown_text_files[*]}"
status=$?
[ "$status" -eq 0 ] && echo "text conversions: paths and names convert exactly"
exit "$status"

#!/usr/bin/env bash
# Reads every workbook of tests/corpus, its copy saved unchanged by our engine and its copy with one
# new cell (both made by the corpus tests) with LibreOffice, Gnumeric and Apache POI, and compares
# what each reader makes of them: a saved copy must read exactly as the original, and an edited copy
# shows its new cell (the value 2024.75); the lines in which it differs are listed for a reader to judge. Not part of the test command: the readers are
# large; scripts/setup.sh corpus installs them.
#   scripts/corpus_readers.sh [BUILD_DIR]     (default: build)
# Exits with 1 when a reader fails or reads a saved copy differently.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
scripts/setup.sh corpus

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target xls_corpus_tests >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/lo" "$work/gnumeric" "$work/poi" "$work/classes"
KALO_CORPUS_KEEP="$work/files" KALO_SOURCE_DIR="$root" "$build/tests/xls/xls_corpus_tests" >"$work/tests.log" 2>&1 ||
  { cat "$work/tests.log"; echo "The corpus tests failed; the readers were not run." >&2; exit 1; }
cp tests/corpus/*.xls "$work/files/"

# LibreOffice: each file as flat ODF (one process for all of them, with a profile of its own).
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to fods --outdir "$work/lo" \
  "$work"/files/*.xls >"$work/lo.log" 2>&1 || true
# Gnumeric: each file as Gnumeric XML, with its warnings.
for file in "$work"/files/*.xls; do
  name=$(basename "$file" .xls)
  if ssconvert -T Gnumeric_XmlIO:sax "$file" "$work/gnumeric/$name.gnumeric" 2>"$work/gnumeric/$name.err"; then
    zcat "$work/gnumeric/$name.gnumeric" >"$work/gnumeric/$name.txt"
  fi
done
# POI: what HSSF reads, printed by tests/corpus/readers/ReadWithPoi.java.
jars=/usr/share/java
classpath="$jars/poi.jar:$jars/commons-collections4.jar:$jars/commons-math3.jar:$jars/commons-codec.jar"
javac -encoding UTF-8 -nowarn -d "$work/classes" -cp "$classpath" tests/corpus/readers/ReadWithPoi.java 2>/dev/null
for file in "$work"/files/*.xls; do
  name=$(basename "$file" .xls)
  java -cp "$work/classes:$classpath" ReadWithPoi "$file" >"$work/poi/$name.txt" 2>&1 || true
done

status=0
# The lines in which two readings differ, less the view and statistics lines a new cell moves.
differences() {
  diff "$1" "$2" | grep '^[<>]' | grep -v -e 'VisibleArea' -e 'document-statistic' -e '<gnm:MaxCol>' || true
}
for original in tests/corpus/*.xls; do
  name=$(basename "$original" .xls)
  echo "== $name.xls"
  for reader in lo gnumeric poi; do
    extension=txt
    [ "$reader" = lo ] && extension=fods
    read_original="$work/$reader/$name.$extension"
    read_saved="$work/$reader/$name.saved.$extension"
    read_edited="$work/$reader/$name.edited.$extension"
    if [ ! -s "$read_original" ] || [ ! -s "$read_saved" ] || [ ! -s "$read_edited" ]; then
      echo "  $reader: could not read every copy"
      status=1
      continue
    fi
    if cmp -s "$read_original" "$read_saved"; then
      saved="saved copy reads the same"
    else
      saved="SAVED COPY READS DIFFERENTLY:"$'\n'"$(differences "$read_original" "$read_saved" | head -20)"
      status=1
    fi
    edited=$(differences "$read_original" "$read_edited")
    if grep -q '2024.75' <<<"$edited"; then
      edited="edited copy reads the new cell; every line that differs:"
    else
      edited="EDITED COPY LACKS THE NEW CELL; every line that differs:"
      status=1
    fi
    echo "  $reader: $saved; $edited"
    head -12 <<<"$(differences "$read_original" "$read_edited")" | sed 's/^/      /'
  done
  for warnings in "$work/gnumeric/$name".err "$work/gnumeric/$name".saved.err; do
    if [ -s "$warnings" ]; then echo "  gnumeric warnings on $(basename "$warnings" .err).xls:"; sed 's/^/    /' "$warnings" | grep -v '^\s*$'; fi
  done
done
exit $status

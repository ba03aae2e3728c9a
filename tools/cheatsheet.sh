#!/usr/bin/env bash
# Writes the one-page cheat sheet of every export of include/pelm3d.h, grouped by the header's
# families, to standard output:
#   bash tools/cheatsheet.sh > docs/cheatsheet.md
# With --check FILE it instead tests that FILE lists exactly the header's exports, each under
# its family (naming what is missing or extra), that each family's reference page exists, and
# that FILE is what this script writes now (the test command runs this on docs/cheatsheet.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
header=$root/include/pelm3d.h

# "family<TAB>signature<TAB>summary" for every export, in header order. The summary is the first
# sentence of the comment right above the export, when there is one (of its first paragraph).
exports() {
  awk '
    /^\/\* ---- / {
      family = $0
      sub(/^\/\* ---- /, "", family); sub(/ -+ *\*\/ *$/, "", family); sub(/ +$/, "", family)
      comment = ""; in_comment = 0; next
    }
    /^\/\*/ { in_comment = 1; comment = ""; first = ""; done = 0 }
    in_comment {
      line = $0
      sub(/^\/\*\*? ?/, "", line); sub(/^ *\* ?/, "", line); sub(/\*\/ *$/, "", line)
      sub(/^ +/, "", line); sub(/ +$/, "", line)
      if (line == "") { if (first != "") done = 1 }
      else if (!done) first = first == "" ? line : first " " line
      if ($0 ~ /\*\//) { in_comment = 0; comment = first }
      next
    }
    /^PELM_API / {
      sig = $0; sub(/^PELM_API /, "", sig)
      summary = comment
      if (match(summary, /\. /)) summary = substr(summary, 1, RSTART)
      print family "\t" sig "\t" summary
      comment = ""; next
    }
    /^ *$/ { comment = "" }
  ' "$header"
}

# The reference page of a family: its name in lower case, blanks made dashes.
slug() { tr '[:upper:] ' '[:lower:]-' <<< "$1" | tr -cd 'a-z0-9-'; }

sheet() {
  cat <<'INTRO'
# Pelm3D cheat sheet

Every export of `include/pelm3d.h`, grouped by family as the header groups them, with its exact
signature. `PHandle` is an engine object (0 is none); texts are 0-terminated 8-bit strings;
angles are degrees (spot cone angles radians); colours 0..255 unless a function says 0..1.
The [guide](guide.md) explains the conventions; the [reference](reference/index.md) says what each
export does, its units, ranges, defaults and reports. This page is written by
`bash tools/cheatsheet.sh > docs/cheatsheet.md`.
INTRO
  local family="" sig summary current
  while IFS=$'\t' read -r current sig summary; do
    if [[ "$current" != "$family" ]]; then
      [[ -n "$family" ]] && echo '```'
      family=$current
      printf '\n## %s\n\n[Reference](reference/%s.md)\n\n```c\n' "$family" "$(slug "$family")"
    fi
    if [[ -n "$summary" ]]; then printf '%s  // %s\n' "$sig" "$summary"; else printf '%s\n' "$sig"; fi
  done < <(exports)
  echo '```'
}

# "family<TAB>name" pairs, from the header or from a written sheet.
header_names() { exports | awk -F'\t' '{ n = $2; sub(/\(.*/, "", n); sub(/.*[ *]/, "", n); print $1 "\t" n }'; }
sheet_names() {
  awk '
    /^## / { family = substr($0, 4); next }
    /^```c/ { code = 1; next }
    /^```/ { code = 0; next }
    code && /\(/ { n = $0; sub(/\(.*/, "", n); sub(/.*[ *]/, "", n); print family "\t" n }
  ' "$1"
}

if [[ "${1:-}" == "--check" ]]; then
  file=${2:?usage: cheatsheet.sh --check FILE}
  missing=$(comm -23 <(header_names | sort) <(sheet_names "$file" | sort))
  extra=$(comm -13 <(header_names | sort) <(sheet_names "$file" | sort))
  count=$(header_names | wc -l)
  # Each family's link must reach its page of the reference.
  while read -r page; do
    [[ -f "$(dirname "$file")/$page" ]] || missing+=$'\n'"no reference page $page"
  done < <(sed -n 's/^\[Reference\](\(.*\))$/\1/p' "$file")
  missing=${missing#$'\n'}
  if [[ -n "$missing" || -n "$extra" ]]; then
    [[ -n "$missing" ]] && printf 'missing from %s (family, export):\n%s\n' "$file" "$missing"
    [[ -n "$extra" ]] && printf 'in %s but not in the header:\n%s\n' "$file" "$extra"
    echo "regenerate it: bash tools/cheatsheet.sh > docs/cheatsheet.md"
    exit 1
  fi
  # The summaries too: the sheet is exactly what this script writes from the header.
  if ! diff -u "$file" <(sheet) > /dev/null; then
    diff -u "$file" <(sheet) | head -40 || true
    echo "$file differs from the header's summaries; regenerate it: bash tools/cheatsheet.sh > docs/cheatsheet.md"
    exit 1
  fi
  echo "the cheat sheet lists all $count exports"
  exit 0
fi
sheet

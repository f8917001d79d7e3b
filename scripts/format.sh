#!/usr/bin/env bash
# Formats C++ code with the project's .clang-format.
#
#   scripts/format.sh [--check] [--base REF]          the lines changed since REF
#   scripts/format.sh [--check] FILE...               the whole of these files
#
# Without files only the lines changed against REF (default: origin/main when
# it exists, else HEAD) are touched, committed or not; new files count once
# git knows them (git add -N); a moved file counts as new. The tree is
# never reformatted wholesale.
# --check changes nothing: it prints what would change and exits 1 if anything would.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
base=""
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --base) base="${2:?--base needs a commit}"; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "format.sh: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1") ;;
  esac
  shift
done

command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed" >&2; exit 2; }

if [ ${#files[@]} -gt 0 ]; then
  status=0
  for f in "${files[@]}"; do
    [ -f "$f" ] || { echo "format.sh: no such file: $f" >&2; exit 2; }
    if [ $check -eq 1 ]; then
      if ! clang-format --style=file "$f" | diff -u --label "a/$f" --label "b/$f" "$f" -; then status=1; fi
    else
      clang-format --style=file -i "$f"
    fi
  done
  exit $status
fi

if [ -z "$base" ]; then
  if git rev-parse -q --verify origin/main >/dev/null; then base=origin/main; else base=HEAD; fi
fi
git rev-parse -q --verify "$base^{commit}" >/dev/null || { echo "format.sh: unknown commit $base" >&2; exit 2; }
exts=(--extensions h,hpp,cpp,cc)
if [ $check -eq 1 ]; then
  out=$(git clang-format --style=file "${exts[@]}" --diff "$base")
  # git clang-format 14 exits 0 either way: a diff on stdout means a change.
  if [[ "$out" == diff* ]]; then
    printf '%s\n' "$out"
    exit 1
  fi
  exit 0
fi
git clang-format --style=file "${exts[@]}" "$base"

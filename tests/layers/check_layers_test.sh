#!/usr/bin/env bash
# The include check over small trees, one include each: the file that
# includes, the line, and what the check must say. An expected text of ""
# means the tree passes; any other text must appear in the output, with a
# non-zero exit.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | include line | expected
cases=(
  'src/session/a.cpp|#include "store/journal_store.h"|src/session/a.cpp:2: session -> store: "store/journal_store.h" runs up a layer'
  'src/payroll/a.cpp|#include "ledger/index_entry.h"|src/payroll/a.cpp:2: payroll -> ledger'
  'src/records/a.h|#include "suite/suite_modules.h"|src/records/a.h:2: records -> suite: "suite/suite_modules.h" runs across to a sibling layer'
  'src/books/a.cpp|#include "qt/modules/report_preview.h"|src/books/a.cpp:2: books -> qt'
  'src/qt/modules/a.cpp|#include "books/report_command.h"|src/qt/modules/a.cpp:2: qt -> books'
  'src/modules/chart/a.cpp|#include "modules/client/client_creation.h"|modules/chart -> modules/client'
  'src/modules/client/a.cpp|#include "demo/client_builder.h"|modules/client -> demo'
  'src/ui/a.cpp|#  include   "app/x.h"|src/ui/a.cpp:2: ui -> app'
  'src/extra/a.cpp|#include "records/money.h"|src/extra/a.cpp: in no layer'
  'src/ledger/a.cpp|#include "nowhere/x.h"|src/ledger/a.cpp:2: "nowhere/x.h" is in no layer'
  'src/ledger/a.cpp|#include "payroll/payroll_lines.h"|'
  'src/modules/close/a.cpp|#include "modules/check/client_check.h"|'
  'src/qt/dialogs/a.cpp|#include "qt/main_window.h"|'
  'src/app/a.cpp|#include "qt/main_window.h"|'
  'src/store/a.cpp|#include "a_beside.h"|'
  'src/session/a.cpp|// #include "store/journal_store.h"|'
  'src/records/a.cpp|#include <QString>|'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/src/$(dirname "${file#src/}")"
  printf '// a source\n%s\n' "$include" >"$tree/$file"
  set +e
  output=$("$check" "$tree" 2>&1)
  status=$?
  set -e
  if [ -z "$expected" ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $file with $include should pass; it said:"; echo "$output"; failed=1
    fi
  elif [ "$status" -eq 0 ] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAIL: $file with $include should fail with"; echo "  $expected"; echo "it said (exit $status):"
    echo "$output"; failed=1
  fi
done

# Every wrong include is named, not just the first.
rm -rf "$work/tree"
mkdir -p "$work/tree/src/records" "$work/tree/src/session"
printf '#include "session/a.h"\n' >"$work/tree/src/records/x.cpp"
printf '#include "store/b.h"\n#include "records/c.h"\n#include "ledger/d.h"\n' >"$work/tree/src/session/y.cpp"
set +e
output=$("$check" "$work/tree" 2>&1)
status=$?
set -e
for expected in 'src/records/x.cpp:1: records -> session' 'src/session/y.cpp:1: session -> store' \
                'src/session/y.cpp:3: session -> ledger'; do
  if [ "$status" -eq 0 ] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAIL: the tree of three wrong includes should name $expected; it said (exit $status):"
    echo "$output"; failed=1
  fi
done
if grep -qF 'records/c.h' <<<"$output"; then
  echo "FAIL: an include that runs down was named:"; echo "$output"; failed=1
fi
exit "$failed"

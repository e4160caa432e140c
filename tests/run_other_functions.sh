#!/usr/bin/env bash
# run_other_functions.sh <QtTest executable> <function>...
# Runs every test function of the executable except the ones named (those
# run as CTest tests of their own, side by side with this one).
set -euo pipefail
test="$1"
shift
declare -A separate=()
for function in "$@"; do
  separate["$function"]=1
done
others=()
while IFS= read -r line; do
  function="${line%()}"
  [[ -n "$function" && -z "${separate[$function]:-}" ]] && others+=("$function")
done < <("$test" -functions)
(( ${#others[@]} > 0 )) || { echo "run_other_functions.sh: no function left to run" >&2; exit 1; }
exec "$test" "${others[@]}"

#!/usr/bin/env bash
# The engine's assertions are in the test programs and compiled out of the
# shipped ones: the text of a condition is in the image only where the check
# was compiled.
#   assertions_compiled_out.sh TEST_PROGRAM SHIPPED_PROGRAM...
set -euo pipefail
checked=${1:?a test program}
shift
# Conditions of assertions in each layer the programs link.
conditions=('context.drawing == nullptr' 'isLive(element)' 'isArea(rect)' 'parentsEnd(this)')
failures=0
for condition in "${conditions[@]}"; do
    if ! grep -qaF "$condition" "$checked"; then
        echo "$(basename "$checked") lacks the assertion '$condition'" >&2
        failures=1
    fi
    for program in "$@"; do
        if grep -qaF "$condition" "$program"; then
            echo "$(basename "$program") carries the assertion '$condition'" >&2
            failures=1
        fi
    done
done
exit $failures

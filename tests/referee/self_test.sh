#!/usr/bin/env bash
# The referee must refuse each transcript of faulty/ (each breaks one rule a strict client holds to)
# and take each of sound/.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for file in "$here"/faulty/*.txt; do
  if node "$here/referee.js" "$file" >/dev/null; then echo "not refused: $file"; status=1; fi
done
for file in "$here"/sound/*.txt; do
  if ! node "$here/referee.js" "$file"; then echo "refused: $file"; status=1; fi
done
exit $status

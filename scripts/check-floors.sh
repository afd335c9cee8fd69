#!/usr/bin/env bash
# Fails when a file under src/ includes a folder above its own. The folders are floors, lowest
# first; a file may include its own folder and those below it (see the README's Architecture).
# Usage: check-floors.sh [source folder, default src/ of this checkout]
set -euo pipefail
floors=(position movegen eval search book control game driver)
src="${1:-$(dirname "$0")/../src}"

declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)/'
while IFS= read -r file; do
    own=${file#"$src"/}
    own=${own%%/*}
    if [ -z "${level[$own]+set}" ]; then
        echo "$file: folder $own/ has no floor" >&2
        status=1
        continue
    fi
    line_number=0
    while IFS= read -r line || [ -n "$line" ]; do
        line_number=$((line_number + 1))
        [[ $line =~ $include ]] || continue
        target=${BASH_REMATCH[1]}
        if [ -z "${level[$target]+set}" ]; then
            echo "$file:$line_number: includes $target/, which has no floor" >&2
            status=1
        elif [ "${level[$target]}" -gt "${level[$own]}" ]; then
            echo "$file:$line_number: $own/ includes $target/, a floor above it" >&2
            status=1
        fi
    done < "$file"
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$status" -eq 0 ]; then echo "floors: every include looks down (${floors[*]})"; fi
exit "$status"

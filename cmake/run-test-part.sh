#!/bin/sh
# run-test-part.sh PROGRAM PART PARTS
# Runs part PART (1 to PARTS) of a Qt Test program: its rows, as the program lists them
# (-datatags), taken in turn, a function without rows as one. Every row falls in exactly
# one part, rows added later included.
set -eu
program=$1
part=$2
parts=$3
listing=$("$program" -datatags)
set --
i=0
while IFS= read -r line; do
    [ -n "$line" ] || continue
    # "Class function [tag]"; a tag may hold spaces.
    rest=${line#* }
    function=${rest%% *}
    tag=${rest#"$function"}
    tag=${tag# }
    if [ $((i % parts + 1)) -eq "$part" ]; then
        if [ -n "$tag" ]; then
            set -- "$@" "$function:$tag"
        else
            set -- "$@" "$function"
        fi
    fi
    i=$((i + 1))
done <<LISTING
$listing
LISTING
# Without names the program would run everything.
[ $# -gt 0 ] || exit 0
exec "$program" "$@"

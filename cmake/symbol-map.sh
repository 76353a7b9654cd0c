#!/bin/sh
# cmake/symbol-map.sh NM PROGRAM: writes PROGRAM.map beside the program, the table of its functions that the crash
# tracer reads to name the code addresses of a fault. Offsets count from the program's load address.
set -eu
nm=$1
program=$2
name=$(basename "$program")
{
    printf 'Detailed map of segments\r\n'
    printf ' 0001:00000000 7FFFFFFF C=CODE     S=.text    G=(none)   M=%s   ACBP=A9\r\n\r\n' "$name"
    printf '  Address         Publics by Value\r\n\r\n'
    "$nm" --defined-only --demangle --numeric-sort "$program" |
        awk '$2 ~ /^[TtWw]$/ && length($1) >= 8 {
            name = $0; sub(/^[^ ]+ [^ ]+ /, "", name)
            printf " 0001:%s       %s\r\n", toupper(substr($1, length($1) - 7)), name }'
} > "$program.map.part"
mv "$program.map.part" "$program.map"

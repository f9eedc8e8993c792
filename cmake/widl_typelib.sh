#!/usr/bin/env bash
# widl for a server's IDL: header, interface identifiers and type library.
#   widl_typelib.sh <widl> <idl dir> <tlb dir> <out dir> <name> <idl file> <library uuid>
#
# - widl warns of IDispatch and stdole's library id twice over when an IDL
#   imports oaidl.idl and its library imports stdole2.tlb (the same
#   definitions from both): those two lines are dropped, anything else is
#   kept.
# - widl 7 and 8 write the library's GUID with a wrong last byte whenever
#   the library holds a dispinterface, so the type library would register
#   under another LIBID: the byte is put right in the GUID table (the one
#   entry whose first fifteen bytes are the library's).
set -euo pipefail
widl=$1 idl_dir=$2 tlb_dir=$3 out=$4 name=$5 idl=$6 libid=$7

"$widl" -m64 -I"$idl_dir" -L"$tlb_dir" -h -H "$out/$name.h" -u -U "$out/${name}_i.c" -t -T "$out/$name.tlb" "$idl" \
  2> >(grep -v -E '^warning: duplicate uuid \{000204(00|30)-0000-0000-c000-000000000046\}$' >&2 || true)

# The GUID as the type library stores it: Data1-3 little-endian, Data4 as is.
hex=${libid//-/}
hex=${hex,,}
le=${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}${hex:10:2}${hex:8:2}${hex:14:2}${hex:12:2}${hex:16:16}
pattern=$(sed 's/../\\x&/g' <<<"${le:0:30}")
mapfile -t offsets < <(LC_ALL=C grep -obUaP "$pattern" "$out/$name.tlb" | cut -d: -f1)
if [ "${#offsets[@]}" -ne 1 ]; then
  echo "widl_typelib.sh: expected one library GUID in $name.tlb, found ${#offsets[@]}" >&2
  exit 1
fi
printf "\\x${le:30:2}" | dd of="$out/$name.tlb" bs=1 seek=$((offsets[0] + 15)) conv=notrunc status=none

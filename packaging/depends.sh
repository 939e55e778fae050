#!/bin/sh
# Prints the Depends of a Debian package that holds the given programs. The
# packages are those dpkg-shlibdeps finds for the symbols the programs use;
# each is raised to the version that brought every version node the programs
# need of its libraries, as its symbols file says. dpkg-shlibdeps alone
# misses a node that no used symbol names, such as GLIBC_ABI_DT_RELR (packed
# relocations), and the package would install where the programs cannot
# start. A node that no symbols file names is an error.
# Usage: packaging/depends.sh program...
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-shlibdeps wants a source package around the programs.
mkdir -p "$work/debian/autoedit/DEBIAN" "$work/debian/autoedit/usr/bin"
printf 'Source: autoedit\n\nPackage: autoedit\nArchitecture: any\n' >"$work/debian/control"
cp "$@" "$work/debian/autoedit/usr/bin/"
programs=$(for p; do echo "debian/autoedit/usr/bin/$(basename "$p")"; done)
(cd "$work" && dpkg-shlibdeps -O $programs) | sed -n 's/^shlibs:Depends=//p' | tr ',' '\n' |
  sed 's/^ *//' >"$work/base"

# Each library's needed version nodes: "libc.so.6 GLIBC_2.34".
for p in $programs; do readelf -V --wide "$work/$p"; done | awk '
  /^Version needs section/ { need = 1; next }
  /^Version .* section/ { need = 0 }
  need && /File:/ { for (i = 1; i < NF; i++) if ($i == "File:") file = $(i + 1) }
  need && /Name:/ { for (i = 1; i < NF; i++) if ($i == "Name:") print file, $(i + 1) }' |
  sort -u >"$work/needs"

# The version each node came with, per package: "libc6 2.36". A symbols file
# gives a library's nodes as lines " NODE@NODE version" below "soname package".
symbols=""
for pkg in $(sed 's/ .*//' "$work/base"); do
  for f in /var/lib/dpkg/info/"$pkg".symbols /var/lib/dpkg/info/"$pkg":*.symbols; do
    [ -f "$f" ] && symbols="$symbols $f"
  done
done
awk 'FNR == NR { want[$1 " " $2] = 1; next }
     /^[^ |*]/ { soname = $1; pkg = $2; next }
     /^ / { split($1, s, "@"); key = soname " " s[1]
            if (s[1] == s[2] && key in want) { print pkg, $2; delete want[key] } }
     END { for (key in want) { print "no symbols file names " key > "/dev/stderr"; bad = 1 }
           exit bad }' "$work/needs" $symbols >"$work/nodes"

# Each package at the highest version that anything asks of it.
out=""
while read -r pkg rest; do
  have=$(echo "$rest" | sed -n 's/^(>= \(.*\))$/\1/p')
  for v in $(awk -v p="$pkg" '$1 == p { print $2 }' "$work/nodes"); do
    if [ -z "$have" ] || dpkg --compare-versions "$v" gt "$have"; then have=$v; fi
  done
  out="$out${out:+, }$pkg${have:+ (>= $have)}"
done <"$work/base"
echo "$out"

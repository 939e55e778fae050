#!/bin/sh
# The Debian package as a user's machine takes it: Depends asks for at least
# the C library the shipped programs need, and for the package of every
# library they load; the documentation sits where Debian keeps it, compressed
# as Debian wants. The versions are read off the programs themselves: glibc
# 2.N brings the node GLIBC_2.N, and 2.36 brought GLIBC_ABI_DT_RELR.
# Usage: tests/package/deb_test.sh autoedit_VERSION_ARCH.deb
set -eu
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

# The version a Depends entry asks of a package; empty when none is named.
asked() {
  echo "$depends" | tr ',' '\n' | sed -n "s/^ *$1 (>= \(.*\))\$/\1/p"
}
listed() {
  echo "$depends" | tr ',' '\n' | grep -q "^ *$1\( \|\$\)"
}

for program in autoedit resultview; do
  binary="$work/root/usr/bin/$program"
  [ -x "$binary" ] || { fail "no /usr/bin/$program"; continue; }
  libc=$(readelf -V --wide "$binary" | awk '
    / File: libc\.so\.6 / { libc = 1; next }
    / File: / { libc = 0 }
    libc && /Name: GLIBC_ABI_DT_RELR / { print "2.36" }
    libc && /Name: GLIBC_2\./ { for (i = 1; i < NF; i++) if ($i == "Name:") print substr($(i + 1), 7) }' |
    sort -V | tail -n 1)
  have=$(asked libc6)
  if [ -z "$have" ] || dpkg --compare-versions "$have" lt "$libc"; then
    fail "$program needs glibc $libc, Depends asks for libc6 '${have:-no version}'"
  fi
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$binary" | awk -v l="$library" '$1 == l && $3 ~ /^\// { print $3 } $1 ~ ("/" l "$") { print $1 }')
    owner=$({ dpkg -S "$path" || dpkg -S "$(realpath "$path")"; } 2>/dev/null | sed -n '1s/:.*//p')
    listed "$owner" || fail "$program loads $library from $owner, which Depends does not name"
  done
done

doc="$work/root/usr/share/doc/autoedit"
for f in copyright changelog.gz README.md; do
  [ -s "$doc/$f" ] || fail "no /usr/share/doc/autoedit/$f"
done
# gzip -9n: no file name or time stamp in the header, and the same bytes as
# compressing the text again with those options.
for gz in "$doc/changelog.gz" "$work/root/usr/share/man/man1/autoedit.1.gz" \
  "$work/root/usr/share/man/man1/resultview.1.gz"; do
  if [ ! -f "$gz" ]; then
    fail "no ${gz#"$work/root"}"
  elif ! gzip -dc "$gz" | gzip -9n | cmp -s - "$gz"; then
    fail "${gz#"$work/root"} is not compressed with gzip -9n"
  fi
done
[ ! -e "$work/root/usr/share/man/man1/autoedit.1" ] || fail "an uncompressed man page ships"

[ "$failures" = 0 ] || exit 1
echo "ok: the package's Depends and documentation"

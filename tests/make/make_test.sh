#!/bin/sh
# The build as a newcomer meets it, each case in a build directory of its own:
# a configure that failed once runs again, a plain `make` on a machine without
# the test packages builds the two programs and names what `make deps` would
# install, and `make test` then builds the tests and runs them.
# Usage: tests/make/make_test.sh (from anywhere; CI runs it on a clean clone)
set -eu
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/log" ] && tail -n 20 "$work/log" >&2
  exit 1
}

# The test packages stay installed for everyone else on the machine: they are
# hidden from this build only, libvterm by a pkg-config that does not know it
# while $work/hidden exists, GoogleTest and Google Benchmark from CMake's own
# search.
mkdir "$work/bin"
cat > "$work/bin/pkg-config" <<SCRIPT
#!/bin/sh
if [ -e "$work/hidden" ]; then
  case "\$*" in *vterm*|*gtest*|*benchmark*) exit 1 ;; esac
fi
exec $(command -v pkg-config) "\$@"
SCRIPT
chmod +x "$work/bin/pkg-config"
hide_cmake_packages="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

# Names the file's lines that mention `make deps`; there must be one.
deps_line() {
  n=$(grep -c "make deps" "$1" || true)
  [ "$n" = 1 ] || fail "$n lines name 'make deps' in the output of $2"
  grep "make deps" "$1"
}

# 1. A configure that fails (here for want of a compiler) and then a plain
#    `make`, with libvterm hidden: CMake runs again, the programs are built,
#    and one line names libvterm-dev. Then `make test`, libvterm installed
#    meanwhile: the tests are found, built and run.
b="$work/first"
if CXX=/nonexistent/c++ make BUILD="$b" >"$work/log" 2>&1; then
  fail "a configure without a compiler succeeded"
fi
[ -f "$b/CMakeCache.txt" ] || fail "the failed configure left no cache: the case shows nothing"
touch "$work/hidden"
PATH="$work/bin:$PATH" make BUILD="$b" >"$work/log" 2>&1 || fail "make after a failed configure"
line=$(deps_line "$work/log" "make with libvterm hidden")
case "$line" in *libvterm-dev*"make test"*) ;; *) fail "the line does not say what is missing: $line" ;; esac
case "$line" in *libgtest-dev*) fail "names a package that is there: $line" ;; esac
rm "$work/hidden"
make BUILD="$b" test >"$work/log" 2>&1 || fail "make test after make without libvterm"
grep -q "^100% tests passed" "$work/log" || fail "make test ran no tests"
echo "ok: a failed configure runs again, and make test after a plain make builds the tests"

# 2. None of GoogleTest, Google Benchmark and libvterm: `make` builds the two
#    programs alone, linked with only the terminfo and C libraries, and names
#    the three packages.
c="$work/bare"
touch "$work/hidden"
PATH="$work/bin:$PATH" make BUILD="$c" CMAKE_ARGS="$hide_cmake_packages" >"$work/log" 2>&1 ||
  fail "make without the test packages"
line=$(deps_line "$work/log" "make without the test packages")
case "$line" in *libgtest-dev*libbenchmark-dev*libvterm-dev*"make test"*) ;; *) fail "the line: $line" ;; esac
built=$(ls "$c/bin")
[ "$(echo $built)" = "autoedit resultview" ] || fail "built more than the programs: $(echo $built)"
for program in autoedit resultview; do
  "$c/bin/$program" --version >/dev/null || fail "$program --version"
  needed=$(readelf -d "$c/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for library in $needed; do
    case "$library" in libc.so.* | libtinfo.so.* | ld-linux*) ;; *) fail "$program links $library" ;; esac
  done
done
echo "ok: make without the test packages builds autoedit and resultview and names the packages"

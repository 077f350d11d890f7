#!/usr/bin/env bash
# Installs the built project into a temporary prefix and builds a host outside the project against it,
# once through the CMake package and once through pkg-config; both load the installed library and
# call its three entry points on a demo database made by the installed korva-host.
# Usage: tst_install_host.sh BUILD_DIR HOST_SOURCE_DIR CXX VERSION
set -euo pipefail
build="$1" host_src="$2" cxx="$3" version="$4"

work="$(mktemp -d "${TMPDIR:-/tmp}/korva-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly what a host needs, nothing built for testing.
installed="$(cd "$prefix" && find . \( -type f -o -type l \) | sort)"
echo "$installed"
# The module, loaded with dlopen and never linked, has a folder of its own under the library folder.
module_dir="$(cd "$prefix" && dirname "$(find lib* -name 'libkorva_enderecamento.so.*.*.*')")"
[ "$(basename "$module_dir")" = korva ] || fail "the module is not in a korva folder: $module_dir"
arch_lib="$(dirname "$module_dir")"
for f in bin/korva-host include/korva_module.h share/man/man1/korva-host.1.gz \
    "$module_dir/libkorva_enderecamento.so" "$module_dir/libkorva_enderecamento.so.${version%%.*}" \
    "$module_dir/libkorva_enderecamento.so.$version" "$arch_lib/pkgconfig/korva.pc" \
    "$arch_lib/cmake/Korva/KorvaConfig.cmake" "$arch_lib/cmake/Korva/KorvaConfigVersion.cmake"; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
if grep -E '(^|/)(tst_|bench_|fuzz_)' <<<"$installed"; then fail "test, benchmark or fuzz files installed"; fi
# Read whole before matching: grep -q stops at the first match and objdump, still writing, would then
# die on the closed pipe and fail the pipeline under pipefail.
soname_header=$(objdump -p "$prefix/$module_dir/libkorva_enderecamento.so.$version")
grep -q "SONAME *libkorva_enderecamento.so.${version%%.*}$" <<<"$soname_header" \
  || fail "the library has no SONAME libkorva_enderecamento.so.${version%%.*}"
[ "$("$prefix/bin/korva-host" --version)" = "korva-host $version" ] || fail "korva-host --version is not $version"

QT_QPA_PLATFORM=offscreen "$prefix/bin/korva-host" seed --scale 1 --database "sqlite:$work/demo" >/dev/null

# ccache, when there is one, rewrites paths under the work folder so that main.cpp is found again.
launcher=()
if command -v ccache >/dev/null; then launcher=(ccache); export CCACHE_BASEDIR="$work"; fi

cp -r "$host_src" "$work/src"
cmake -S "$work/src" -B "$work/cmake-host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="${launcher[*]}" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-host" >/dev/null

export PKG_CONFIG_PATH="$prefix/$arch_lib/pkgconfig"
[ "$(pkg-config --modversion korva)" = "$version" ] || fail "pkg-config version is not $version"
mkdir "$work/pc-host"
(cd "$work/pc-host" &&
  "${launcher[@]}" "$cxx" -std=c++20 -fPIC -c ../src/main.cpp $(pkg-config --cflags korva Qt6Widgets Qt6Sql sqlite3) &&
  "$cxx" -c ../src/module_path.cpp -DKORVA_MODULE_PATH="\"$(pkg-config --variable=modulepath korva)\"" \
    -DKORVA_PACKAGE_VERSION="\"$(pkg-config --modversion korva)\"" &&
  "$cxx" main.o module_path.o -o example_host $(pkg-config --libs Qt6Widgets Qt6Sql sqlite3))

for host in "$work/cmake-host/example_host" "$work/pc-host/example_host"; do
  echo "== $host"
  out="$(QT_QPA_PLATFORM=offscreen "$host" "$work/demo")" || { echo "$out"; fail "$host failed"; }
  echo "$out"
  grep -qx "package version $version" <<<"$out" || fail "the package reports another version"
  grep -q "^module $prefix/" <<<"$out" || fail "the module path is not in the installed prefix"
done
echo "PASS"

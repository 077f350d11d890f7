#!/usr/bin/env bash
# Builds the Debian package with scripts/package and checks it with lintian, as a Debian maintainer
# would before accepting it: any error or warning fails; the informational tags are printed.
# Usage: tst_package_lintian.sh SOURCE_DIR BUILD_DIR. Exit 77 (skipped) without lintian or CPack.
set -euo pipefail
src="$1" build="$2"

for tool in lintian cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/bootstrap installs it)"; exit 77; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/korva-lintian.XXXXXX")"
trap 'rm -rf "$work"' EXIT
deb="$("$src/scripts/package" "$build" "$work/out")"
echo "package: $deb"
lintian --version
# Exit status 2 when a tag of these severities is found; 0 otherwise (the informational tags included).
if lintian --display-info --fail-on error,warning "$deb"; then
  echo "PASS"
else
  echo "FAIL: lintian reports errors or warnings" >&2
  exit 1
fi

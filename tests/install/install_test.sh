#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the files and the installed program; then
# builds the Debian package with CPack and checks its contents and its program the same way.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Checks an installed tree under root/prefix-relative paths: the four files and a running program.
check_tree() {
    local root=$1
    for file in games/tessaline share/man/man6/tessaline.6 share/doc/tessaline/README.md \
        share/doc/tessaline/protocols.md; do
        [[ -f $root/$file ]] || fail "$root/$file missing"
    done
    [[ -x $root/games/tessaline ]] || fail "$root/games/tessaline is not executable"
    [[ $("$root/games/tessaline" --version) == "Tessaline KEL 0.24" ]] || fail "installed program does not run"
    grep -q '^\.TH TESSALINE 6 ' "$root/share/man/man6/tessaline.6" || fail "manual page is not in section 6"
    grep -q '^# Tessaline' "$root/share/doc/tessaline/README.md" || fail "README is not the project's"
    echo "ok: $root"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"
# Nothing else is installed.
[[ $(find "$work/prefix" -type f | wc -l) -eq 4 ]] || fail "unexpected files: $(find "$work/prefix" -type f)"

# The Debian package: installs under /usr, with the same files.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(find "$work/package" -maxdepth 1 -name 'tessaline_*.deb' | head -1)
[[ -n $deb ]] || fail "cpack made no package"
[[ $(dpkg-deb -f "$deb" Package) == tessaline ]] || fail "package name"
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"

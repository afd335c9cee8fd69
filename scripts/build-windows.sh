#!/usr/bin/env bash
# Builds the engine for 64-bit Windows with Debian's MinGW-w64 cross compiler (installed when
# missing): tessaline.exe and engine.exe, statically linked, plus engine-small.exe and the pipe
# launcher the Wine tests use (scripts/test-windows.sh). Then packs the zip for users: the two
# programs, the README and the licence notices.
#
#   scripts/build-windows.sh [BUILD_DIR]      (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix zip >/dev/null

cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DENGINE_TESTS=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target tessaline engine engine-small pipe-launcher

# Nothing may be needed beside the programs but what every Windows has.
for exe in "$dir"/tessaline.exe "$dir"/engine.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort -u)
  for dll in $dlls; do
    case $dll in
      KERNEL32.DLL | MSVCRT.DLL | ADVAPI32.DLL) ;;
      *) echo "build-windows: $exe needs $dll, which Windows does not have" >&2; exit 1 ;;
    esac
  done
  echo "$exe: needs only $(echo $dlls)"
done

# The zip: the programs, the README and the licences of what is linked into them (the MinGW-w64
# runtime and its threads library, GCC's runtime libraries), with the project's own licence file
# when it has one.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION \(.*\))$/\1/p' CMakeLists.txt)
name=tessaline-$version-windows-x86_64
stage=$dir/$name
rm -rf "$stage" "$dir/$name.zip"
mkdir -p "$stage"
cp "$dir"/tessaline.exe "$dir"/engine.exe README.md "$stage"/
for licence in LICENCE LICENSE COPYING; do [ -f "$licence" ] && cp "$licence" "$stage"/; done
{
  echo "The programs contain code of the MinGW-w64 runtime and of GCC's runtime libraries, linked"
  echo "in statically. Their copyright and licence notices follow, as Debian ships them."
  for package in mingw-w64-x86-64-dev gcc-mingw-w64-base; do
    echo
    echo "==== $package ===="
    cat "/usr/share/doc/$package/copyright"
  done
} > "$stage/THIRD-PARTY-LICENCES.txt"
(cd "$dir" && zip -q -r "$name.zip" "$name")
echo "$dir/$name.zip:"; (cd "$dir" && zip -sf "$name.zip" | sed -n "s/^  /  /p")

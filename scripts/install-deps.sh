#!/usr/bin/env bash
# Installs what building and testing need, on a fresh Debian machine (as root).
# Recommended packages are left out, so each package the tools call is named
# (`wine` brings the wine command, `wine64` the 64-bit loader; `fonts-wine`
# the dialog fonts and caption buttons; `imagemagick` turns window pictures into PNG;
# `libclang-rt-14-dev` the sanitizer and libFuzzer runtimes of clang; `wixl`
# builds the MSI, `dpkg-dev` works out the .debs' dependencies, `lintian`,
# `man-db` and `bash-completion` check them as a user meets them, `zip` and
# `unzip` make and read the portable zip).
# Does nothing when everything is already there.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format git libgtest-dev libgmock-dev googletest
          libbenchmark-dev libcli11-dev g++-mingw-w64-x86-64-posix wine64 wine xvfb
          fonts-wine imagemagick libclang-rt-14-dev strace wixl msitools dpkg-dev lintian
          man-db bash-completion zip unzip)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

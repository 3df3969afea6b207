#!/usr/bin/env bash
# Installs what Vexlin needs on a Debian machine: `deps.sh run` for building and running the
# editor, `deps.sh test` for the test suite as well. Installs only what is missing.
set -euo pipefail

want=${1:-run}
run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
              libssl-dev libicu-dev fonts-dejavu-core)
test_packages=(xvfb xauth xterm poppler-utils python3 python3-venv nodejs npm
               desktop-file-utils appstream shared-mime-info dpkg-dev binutils
               at-spi2-core dbus-daemon python3-pyatspi
               clang libclang-rt-dev clang-format clang-tidy)

# The accessibility test switches Qt's accessibility on through Qt's platform layer.
test_packages+=(qt6-base-private-dev)
# The detection benchmark compares with uchardet and ICU's detector (bench/run_detect.sh).
test_packages+=(libuchardet-dev libicu-dev)

packages=("${run_packages[@]}")
[ "$want" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from elsewhere than Debian's packages; accept them when they work.
if [ "$want" = test ]; then
    if command -v node >/dev/null && command -v npm >/dev/null; then
        missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
    fi
fi
filtered=()
for p in "${missing[@]}"; do [ -n "$p" ] && filtered+=("$p"); done

if [ ${#filtered[@]} -gt 0 ]; then
    echo "Installing: ${filtered[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${filtered[@]}" >/dev/null
fi

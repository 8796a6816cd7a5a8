# Shared by tools/run and tools/test: installs missing Debian packages, then
# configures and builds one build folder. Sourced, not run.

VOICEWELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

VOICEWELL_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    juce-modules-source
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev fonts-dejavu-core
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev
)

# Installs whichever of the given packages are missing, and says which.
voicewell_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# voicewell_build <folder> <build type> <target, or "all"> [cmake options...]
voicewell_build() {
    local dir="$VOICEWELL_ROOT/build/$1"
    local type="$2"
    local target="$3"
    shift 3
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$VOICEWELL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" || return 1
    fi
    cmake --build "$dir" --parallel "$(nproc)" --target "$target" || return 1
}

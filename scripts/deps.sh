# Sourced by the scripts: the Debian packages they need, and their install.

# Building and running the program: scripts/run.sh installs these alone.
cleavix_run_packages=(build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev libsodium-dev gettext
    libgf-complete-dev zlib1g-dev
    fonts-ipafont-gothic xdg-utils qt6-translations-l10n librsvg2-bin)

# What the checks add (scripts/test.sh): the test framework, clang with its
# sanitizer and fuzzer runtimes (clang only recommends them, and nothing here
# installs recommendations), the layout and lint tools, the other LHA
# programs the archives are checked against (jlha-utils brings its Java
# runtime), the X server for the GUI tests, the package tools, par2,
# which reads the recovery volumes a split writes, age, which the age
# library's streams are checked against both ways, the AppStream checker and
# the two shells whose completion is checked, and busybox, whose sh runs
# the self-join shell script as dash does.
cleavix_test_packages=(libgtest-dev libgmock-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    lhasa jlha-utils libarchive-tools xvfb xauth desktop-file-utils
    lintian file dpkg-dev debhelper time par2 age appstream bash-completion zsh busybox)

# What the Debian packages' build adds (scripts/package.sh).
cleavix_package_packages=(dpkg-dev debhelper)

# Installs those of the named packages that are missing: as root, through
# sudo, or else says what to run as root and fails.
cleavix_install_deps() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root, then run this again:" >&2
            echo "  su -c 'apt-get install ${missing[*]}'" >&2
            return 1
        fi
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

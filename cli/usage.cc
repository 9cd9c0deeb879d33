#include <cstddef>
#include <string>
#include <string_view>

#include "args.h"
#include "common/media_presets.h"

namespace cleavix::cli {

namespace {

// The media's names after "piece size of a medium:", wrapped under the
// options' descriptions so that no line passes 80 columns.
std::string MediaNames() {
    constexpr std::size_t kIndent = 24;
    constexpr std::size_t kWidth = 80;
    std::string text;
    std::size_t column = kIndent + std::string_view("piece size of a medium:").size();
    for (const MediaPreset& p : kMediaPresets) {
        const std::string_view name = p.cliName;
        if (column + 1 + name.size() > kWidth) {
            text += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else {
            text += ' ';
            ++column;
        }
        text += name;
        column += name.size();
    }
    return text;
}

}  // namespace

std::string UsageText() {
    return "Usage:\n"
           "  cleavix-cli split (--size SIZE | --media NAME | --parts N) [--password-file F]\n"
           "                    [--ask-password] [--cipher age|keystream]\n"
           "                    [--work-factor N] [--scramble NAME]\n"
           "                    [--floppy[=DIR] | --output-dir DIR]\n"
           "                    [--batch | --no-batch] [--quiet | --verbose]\n"
           "                    [--compress | --no-compress] [--no-checksum] [--script]\n"
           "                    [--recovery N|P%] [--json] FILE...\n"
           "  cleavix-cli split (--size SIZE | --media NAME) --name NAME [...] -\n"
           "  cleavix-cli join [--password-file F] [--ask-password] [--delete | --keep]\n"
           "                   [--output-dir DIR | --stdout] [--from-media]\n"
           "                   [--verify-first] [--keep-encrypted] [--quiet | --verbose]\n"
           "                   [--json] SETFILE\n"
           "  cleavix-cli verify [--password-file F | --ask-password] [--json] SETFILE\n"
           "  cleavix-cli settings [--set FIELD=VALUE ...]\n"
           "  cleavix-cli --help | -h | --version\n"
           "\n"
           "Cuts FILE into pieces beside it and leaves a set file info.set (or a self-join\n"
           "batch auto.bat) and the checksum file info.sha256, which sha256sum -c reads;\n"
           "join rebuilds the file from the set file's folder. Several FILEs (or\n"
           "--compress, or the setting compressAlways of a settings file) are first packed\n"
           "into one archive data_lha.lzh, which is split in their place and unpacked by\n"
           "the join; without a settings file a single FILE is cut as it is.\n"
           "verify checks a set without joining it: each piece there, of its size and\n"
           "matching info.sha256 (or following the size rule without one), and with a\n"
           "password the password check; one line per missing or damaged piece.\n"
           "SETFILE may also be NAME.001, the first piece of another splitter's set\n"
           "NAME.001, NAME.002, ..., checked against NAME.sha256 when it is there.\n"
           "\n"
           "  -s, --size SIZE       piece size: a number of KB (1000 bytes), or with a unit:\n"
           "                        K, M, G, T or KiB, MiB, GiB, TiB (powers of 1024),\n"
           "                        KB, MB, GB, TB (powers of 1000), B\n"
           "  -m, --media NAME      piece size of a medium:" +
           MediaNames() +
           "\n"
           "  --parts N             N pieces of ceil(size / N) bytes, the last shorter (one\n"
           "                        FILE as it is, or its age stream with a password; an\n"
           "                        exact multiple adds the empty piece)\n"
           "  --password-file F     encrypt or decrypt with the first line of F\n"
           "                        (- = standard input); an encrypted set is joined\n"
           "                        with it or --ask-password (an empty password:\n"
           "                        --password-file /dev/null), unless keyEnabled is on\n"
           "  --ask-password        prompt for the password without echo (terminal only)\n"
           "  --cipher age|keystream\n"
           "                        split: how the password enciphers the pieces. age\n"
           "                        (the default): one age file NAME.age cut into pieces,\n"
           "                        which cat joins and age -d opens; keystream: the\n"
           "                        cipher that older copies of the program decipher\n"
           "  --work-factor N       split: scrypt's work factor for age, 10 to 22 (default\n"
           "                        18: 256 MiB and about a second; each step doubles both)\n"
           "  --scramble NAME       scrambled piece names, starting from NAME\n"
           "  --floppy[=DIR]        write the pieces to the floppy root of the settings, or\n"
           "                        to the absolute folder DIR, asking for each disk\n"
           "                        and for another while one has too little room\n"
           "  -o, --output-dir DIR  write the pieces and the set files into DIR; join into\n"
           "                        DIR (a set on a read-only disc)\n"
           "  --name NAME           with FILE -: split standard input; the set file\n"
           "                        records NAME\n"
           "  --batch, --no-batch   answer the self-join question (plain numbered splits)\n"
           "  -d, --delete          answer whether the join deletes the pieces and the set\n"
           "  -k, --keep            file\n"
           "  --stdout              join into standard output (not a terminal)\n"
           "  --from-media          the set's media are mounted in turn at its folder;\n"
           "                        asks for each; needs --output-dir\n"
           "  --verify-first        check every piece before the join writes\n"
           "  --keep-encrypted      join a set stored as an age file into NAME.age as it is,\n"
           "                        without its password (else it is deciphered into NAME)\n"
           "  --compress            pack even a single FILE into data_lha.lzh before the\n"
           "                        split\n"
           "  --no-compress         not this time, whatever compressAlways says\n"
           "  --no-checksum         leave out the checksum file info.sha256\n"
           "  --script              also write auto.sh, a POSIX shell script that checks the\n"
           "                        pieces with sha256sum -c and joins them with cat\n"
           "  -r, --recovery N|P%   N recovery volumes (P % of the pieces) for par2\n"
           "  -q, --quiet           no start and end notices, no progress bar\n"
           "  -v, --verbose         once done, list each piece, volume and joined file with\n"
           "                        its size on standard error\n"
           "  --json                once done, the pieces, sizes, digests, volumes and\n"
           "                        rebuilt pieces as JSON on standard output\n"
           "\n"
           "Without an answer option a terminal is asked; with no terminal the set file is\n"
           "written and the pieces are kept. The last of a repeated option wins; options\n"
           "that contradict each other (--keep and --delete, --size and --media, --quiet\n"
           "and --verbose...) are refused together. Short switches combine: -qk.\n"
           "\n"
           "settings prints the seven settings (the key masked); --set changes and saves\n"
           "one: FIELD is guideNotices, errorNotices, compressAlways, keyEnabled (on or\n"
           "off), settingsKey (- reads it from standard input), floppyRoot (an absolute\n"
           "folder; empty means /media/floppy/) or recoveryVolumes (0 to 32768). A new\n"
           "settings file leaves compressAlways off unless it is set.\n"
           "\n"
           "Messages are Japanese, or English where the locale asks for another language\n"
           "or its character set is not UTF-8 (LC_ALL=C); CLEAVIX_LANG=ja or en decides.\n"
           "\n"
           "Exit status: 0 success (verify: the set joins whole), 1 the job failed, 2 usage\n"
           "error (an encrypted set without a password too), 3 verify or a failed join:\n"
           "pieces are missing or damaged and the recovery volumes can rebuild them, 4\n"
           "they cannot (or the checksum file is damaged), 128+N a job stopped by signal N\n"
           "(a split removed what it had made, a join its partial file).\n";
}

}  // namespace cleavix::cli

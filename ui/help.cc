#include "help.h"

#include <string>

#include "common/language.h"
#include "common/translation.h"
#include "main_window.h"
#include "message_boxes.h"

namespace cleavix {
namespace {

constexpr std::string_view kHelpFailed =
    "起動に失敗しました。\nHelp.htmlがあるか確認して下さい。\n"
    "もし無いならば、Cleavixをインストールし直して下さい。";

constexpr std::string_view kLogoStory =
    "ロゴに描かれている剣は、「クレアヴィス」という名の古い片手剣です。\n"
    "\n"
    "昔話によれば、ある鍛冶屋が一本の長い鉄の棒を、旅の荷物に収まるよう\n"
    "いくつにも切り分けて運び、旅の終わりにそれをつなぎ直して一振りの剣を\n"
    "打ち上げたといいます。切ってもつなげば元どおり、それがこの剣の誇りでした。\n"
    "\n"
    "大きなファイルを小さなメディアに収まるように切り分け、\n"
    "あとで元どおりにつなぎ直す。このソフトのやることは、あの鍛冶屋と同じです。\n"
    "そこで剣の名前をもらって「Cleavix」と名付けました。";

}  // namespace

std::string HelpFileNameFor(std::string_view language) {
    if (language == kJapanese) return std::string(kHelpFileName);
    return "Help." + std::string(language) + ".html";
}

void ShowHelp(WindowSystem& ui, AppState& app) {
    const std::string path = app.dataDir + HelpFileNameFor(CurrentLanguage());
    // The opener's failure (no viewer) may be known only after the menu
    // command is over; the main window then opens nothing while it is shown.
    ui.OpenDocument(path, [&ui, &app, path] {
        const ModalScope modal(app);
        ShowMessage(ui, app.mainWindow, std::string(kHelpFailed) + "\n" + path);
    });
}

void ShowLogoStory(WindowSystem& ui, WindowHandle owner) {
    ui.MessageBox(owner, kLogoStoryCaption, kLogoStory, MessageButtons::kOk);
}

std::string_view LogoStoryText() {
    return kLogoStory;
}

}  // namespace cleavix

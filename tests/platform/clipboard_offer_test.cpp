// Sorting out an owner's list of targets: which formats the capture sees and
// which target each is read under.
#include "platform/clipboard_offer.h"

#include <gtest/gtest.h>

namespace sb::platform {
namespace {

TEST(ClipboardOfferTest, TargetsChosenByPreference) {
    struct Case {
        const char* name;
        std::vector<std::string> targets;
        // Fields a case leaves out stay empty, so each case lists only the targets it expects, in
        // the order text, rtf, html, url, image, hint; an empty string means the capture sees no
        // such format.
        std::string text = {}, rtf = {}, html = {}, url = {}, image = {}, hint = {};
        bool latin1 = false;
    };
    // Where one format comes under several targets, the expected one shows the preference:
    // text/rtf over application/rtf, image/png among the pictures, the charset-named text/plain
    // over the bare one.
    const std::vector<Case> cases = {
        {"raw X names only", {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS"}},
        {"xclip", {"TARGETS", "text/plain"}, "text/plain"},
        {"Qt text", {"TARGETS", "text/plain", "UTF8_STRING", "STRING", "TEXT"}, "UTF8_STRING"},
        {"charset named first", {"text/plain", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8"},
        {"legacy Latin-1 only", {"STRING"}, "STRING", "", "", "", "", "", true},
        {"browser",
         {"text/html", "text/plain", "chromium/x-source-url"}, "text/plain", "", "text/html", "chromium/x-source-url"},
        {"Firefox", {"text/html", "text/x-moz-url-priv", "UTF8_STRING"}, "UTF8_STRING", "", "text/html",
         "text/x-moz-url-priv"},
        {"word processor", {"application/rtf", "text/rtf", "UTF8_STRING"}, "UTF8_STRING", "text/rtf"},
        {"pictures", {"image/jpeg", "image/bmp", "image/png"}, "", "", "", "", "image/png"},
        {"an unusual picture", {"image/x-exotic"}, "", "", "", "", "image/x-exotic"},
        {"password manager", {"UTF8_STRING", "x-kde-passwordManagerHint"}, "UTF8_STRING", "", "", "", "",
         "x-kde-passwordManagerHint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardOffer o = ClassifyOffer(c.targets);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.textIsLatin1, c.latin1);
        EXPECT_EQ(o.rtf, c.rtf);
        EXPECT_EQ(o.html, c.html);
        EXPECT_EQ(o.sourceUrl, c.url);
        EXPECT_EQ(o.image, c.image);
        EXPECT_EQ(o.secretHint, c.hint);
        EXPECT_EQ(o.formats.text, !c.text.empty());
        // none() holds just when no text, rtf, html or image target was chosen, so a lone source
        // URL or hint still counts as nothing.
        EXPECT_EQ(o.formats.none(), c.text.empty() && c.rtf.empty() && c.html.empty() && c.image.empty());
        // Classifying only finds the hint's target; whether the hint says secret is known after
        // its content is read and judged by HintSaysSecret.
        EXPECT_FALSE(o.formats.secret) << "the hint has to be read first";
    }
}

// The word counts with surrounding blanks, a line feed or a trailing NUL byte; the empty hint and
// other words do not.
TEST(ClipboardOfferTest, HintAndLatin1) {
    EXPECT_TRUE(HintSaysSecret("secret"));
    EXPECT_TRUE(HintSaysSecret(" secret\n"));
    EXPECT_TRUE(HintSaysSecret(std::string("secret\0", 7)));
    EXPECT_FALSE(HintSaysSecret("public"));
    EXPECT_FALSE(HintSaysSecret(""));
    // Each byte above 0x7F becomes two UTF-8 bytes: 0xE9 turns into C3 A9, 0xFF into C3 BF.
    EXPECT_EQ(Latin1ToUtf8("caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF");
}

}  // namespace
}  // namespace sb::platform

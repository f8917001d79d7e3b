// The viewer's HTML tab: what the web view shows for the clip on show.
#include "main_window.h"

namespace sb::shell {

void TForm1::TabControl1Change() {}

void TForm1::ClearHtmlView() {}

}  // namespace sb::shell

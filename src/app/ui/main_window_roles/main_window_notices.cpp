/*
 * Looks up the root notice area on each call, so a text sent while there is none is dropped.
 */
#include "main_window_notices.h"

#include "ui/kit/notice_area.h"

namespace corvane::ui {

void showMainWindowNotice(const QString& text)
{
    if (NoticeArea* area = NoticeArea::root())
        area->showText(text);
}

} // namespace corvane::ui

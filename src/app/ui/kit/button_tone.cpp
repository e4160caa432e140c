/*
 * Recolours a button through a style sheet set on the button itself. A filter object, child of the
 * button, holds the chosen palette member and rebuilds the rules when the button's palette or
 * parent changes. setButtonTone() looks for that filter first and only switches its tone, so
 * repeated calls do not pile up filters.
 */
#include "button_tone.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/color_mix.h"
#include "ui/theme/corvane_theme.h"

#include <QEvent>
#include <QPushButton>

namespace corvane::ui {

namespace {

// Rewrites the button's own rules whenever the theme around it changes.
class ButtonToneFilter final : public QObject {
public:
    // As a child of the button, the filter is deleted along with it and needs no other owner.
    ButtonToneFilter(QPushButton* button, QColor AppColorPalette::*tone)
        : QObject(button)
        , m_button(button)
        , m_tone(tone)
    {
        button->installEventFilter(this);
        apply();
    }

    void setTone(QColor AppColorPalette::*tone)
    {
        m_tone = tone;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            apply();
        // False passes the event on, so the button still handles the change itself.
        return false;
    }

private:
    void apply()
    {
        const AppColorPalette& colors = AppColors::of(m_button);
        const QColor tone = colors.*m_tone;
        // Any value other than "filled", an unset property included, takes the rules for text and
        // outlined buttons, so the variant should be set before the tone.
        const QString variant = m_button->property("variant").toString();
        QString rules;
        if (variant == QStringLiteral("filled")) {
            rules = QStringLiteral("QPushButton { background: %1; color: #ffffff; }"
                                   " QPushButton:hover { background: %2; }"
                                   " QPushButton:pressed { background: %3; }"
                                   " QPushButton:disabled { background: %4; color: %5; }")
                        .arg(CorvaneTheme::css(tone), CorvaneTheme::css(tone.lighter(108)),
                            CorvaneTheme::css(tone.darker(110)), CorvaneTheme::css(withAlpha(colors.textPrimary, 0.12)),
                            CorvaneTheme::css(CorvaneTheme::filledButtonContent(colors, false)));
        } else {
            rules = QStringLiteral("QPushButton { color: %1; }"
                                   " QPushButton:hover { background: %2; }"
                                   " QPushButton:disabled { color: %3; }")
                        .arg(CorvaneTheme::css(tone), CorvaneTheme::css(withAlpha(tone, 0.08)),
                            CorvaneTheme::css(withAlpha(colors.textPrimary, 0.38)));
        }
        // Setting a style sheet can itself cause a palette change that leads back here; skipping
        // identical rules ends that loop.
        if (m_button->styleSheet() != rules)
            m_button->setStyleSheet(rules);
    }

    QPushButton* m_button;
    QColor AppColorPalette::*m_tone;
};

} // namespace

void setButtonTone(QPushButton* button, QColor AppColorPalette::*tone)
{
    for (QObject* child : button->children()) {
        // The class has no Q_OBJECT macro, which qobject_cast needs, so dynamic_cast recognises
        // it.
        if (auto* filter = dynamic_cast<ButtonToneFilter*>(child)) {
            filter->setTone(tone);
            return;
        }
    }
    new ButtonToneFilter(button, tone);
}

} // namespace corvane::ui

/*
 * Finds the palette for a view or for code without one. The nearest widget with a brightness
 * property decides, then the recorded brightness, then the platform's appearance.
 */
#include "app_colors.h"

#include "system_appearance.h"

#include <QVariant>
#include <QWidget>

namespace corvane::ui {

namespace {

constexpr char themeBrightnessProperty[] = "corvaneThemeBrightness";

// Built on first use, so it does not depend on the order in which source files are initialized.
// Empty means that nothing is recorded.
std::optional<Brightness>& brightnessRecord()
{
    static std::optional<Brightness> record;
    return record;
}

} // namespace

const AppColorPalette& AppColors::current()
{
    return AppColorPalette::of(recordedBrightness().value_or(SystemAppearance::brightness()));
}

const AppColorPalette& AppColors::of(const QWidget* context)
{
    return AppColorPalette::of(brightnessOf(context));
}

Brightness AppColors::brightnessOf(const QWidget* context)
{
    // The walk starts at the widget itself, so a themed root finds its own value. A null context
    // goes straight to the fallback.
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(themeBrightnessProperty);
        // An unset property gives an invalid QVariant, which keeps it apart from a stored light,
        // whose value is 0.
        if (value.isValid())
            return value.toInt() == static_cast<int>(Brightness::dark) ? Brightness::dark : Brightness::light;
    }
    return recordedBrightness().value_or(SystemAppearance::brightness());
}

void AppColors::setThemeBrightness(QWidget* themedRoot, Brightness brightness)
{
    themedRoot->setProperty(themeBrightnessProperty, static_cast<int>(brightness));
}

void AppColors::recordBrightness(Brightness brightness)
{
    brightnessRecord() = brightness;
}

std::optional<Brightness> AppColors::recordedBrightness()
{
    return brightnessRecord();
}

void AppColors::clearRecordedBrightnessForTesting()
{
    brightnessRecord().reset();
}

} // namespace corvane::ui

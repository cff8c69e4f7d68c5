/*
 * Creates an invisible control over a painted skin button, labelled by its tip for pointers and
 * screen readers, with the hand cursor.
 */
#include "ui/skin/hot_zone.h"

#include "ui/skin/skin.h"

platform::ImageControl* HotZone(QWidget* parent, QRect area, const QString& tip) {
    auto* zone = new platform::ImageControl(parent);
    zone->setGeometry(area);
    zone->setToolTip(tip);
    zone->setAccessibleName(tip);
    zone->setAccessibleDescription(tip);
    zone->setMouseIcon(skin::HandCursor);
    return zone;
}

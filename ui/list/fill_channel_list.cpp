#include "ui/list/catalogue.h"
#include "ui/list/frm_list.h"

// Appends the catalogue, one whole row at a time, so both lists always hold the same number of
// rows. A failing append ends the fill with the rows added so far.
void FrmList::FillChannelList() {
    CategoryMark = QStringLiteral(">>");
    StationIndent = QStringLiteral("      ");
    for (const catalogue::Category& category : catalogue::Categories()) {
        lstName->AddItem(CategoryMark + QString::fromUtf8(category.name));
        lstURL->AddItem(CategoryMark);
        for (const catalogue::Station& station : category.stations) {
            lstName->AddItem(StationIndent + QString::fromUtf8(station.name));
            lstURL->AddItem(QString::fromUtf8(station.address));
        }
    }
}

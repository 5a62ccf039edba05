/*
 * Shows the INSTALAC table in a grid, giving the fields it knows their own titles and widths. The
 * constructor only lays out an empty grid; FormShow has to be called afterwards to find the file
 * in the configured folder, read it through a local DbaseTable and copy its values into the cells.
 * The grid keeps its own texts, so the table object is gone once FormShow returns.
 */
#include "stations/technickaevid_window.h"

#include "core/grid_columns.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/message_box.h"
#include "stations/dbase_table.h"
#include "stations/station_aggregation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace {

struct Title {
    const char* field;
    const char* title;
    int width; // characters
};
const Title kTitles[] = {
    {"PORCISLO", "n", 5},      {"OBEC", "OBEC", 9},         {"NAZEV", "NAZEV", 12},        {"VYKONTRAFA", "Trafo", 6},
    {"CVEDENI", "C.ved", 6},   {"COXA", "COXA", 6},         {"CSTANICE", "C.sta", 8},      {"MTI", "MTI", 6},
    {"DATUM_INST", "DATUM_INST", 11}, {"VLASTNIK", "VLASTNIK", 10}, {"POZNAMKA", "POZNAMKA", 100},
};

} // namespace

Ttechnickaevid::Ttechnickaevid(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("technickaevid"));
    setWindowTitle(QStringLiteral("Technicka evidence"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 400);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DBGrid1);
}

bool Ttechnickaevid::FormShow()
{
    const QString folder =
        TechnicalRecordsFolder(ctx_.config ? ctx_.config->TechDatabaseFolder : QString(), ctx_.programFolder);
    // An empty result is replaced by the plain path, so that read has a name to try and a failure
    // goes through its errorText.
    QString path = DbaseTable::findFile(folder, QStringLiteral("INSTALAC"));
    if (path.isEmpty())
        path = folder + QStringLiteral("INSTALAC.DBF");
    DbaseTable t;
    if (!t.read(path)) {
        ShowMessageBox(t.errorText(), 1, platform::mbOK, 0);
        return false;
    }
    // Warnings do not stop the loading: each gets its box, then the grid is filled.
    for (const QString& w : t.warnings())
        ShowMessageBox(w, 1, platform::mbOK, 0);
    const auto& fields = t.fields();
    DBGrid1->setColumnCount(int(fields.size()));
    DBGrid1->setRowCount(t.rowCount());
    const int cw = fontMetrics().averageCharWidth();
    for (int c = 0; c < int(fields.size()); ++c) {
        // A field missing from kTitles keeps its name and gets 10 characters: at 6 pixels a
        // character 10 * 6 + 8 = 68 pixels, while NAZEV with 12 gets 80.
        QString title = fields[std::size_t(c)].name;
        int width = 10;
        for (const Title& k : kTitles)
            if (title.compare(QLatin1String(k.field), Qt::CaseInsensitive) == 0) {
                title = QLatin1String(k.title);
                width = k.width;
            }
        DBGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(title));
        DBGrid1->setColumnWidth(c, width * cw + 8);
        // Hidden rather than left out, so that grid column c stays field c of the table.
        DBGrid1->setColumnHidden(c, fields[std::size_t(c)].name.compare(QLatin1String("IDENTIFIK_"), Qt::CaseInsensitive) == 0);
        for (int r = 0; r < t.rowCount(); ++r)
            DBGrid1->setItem(r, c, new QTableWidgetItem(t.value(r, c).text));
    }
    WidenColumnsToTexts(*DBGrid1);
    return true;
}

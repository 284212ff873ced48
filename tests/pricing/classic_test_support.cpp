/*
 * Builds the classic constructions, scripted dialog answers and catalogue records of the
 * edge-profile tests. SetUp empties both edge tables, points the two dialogs' OnShowModal at the
 * fixture's answer queues and draws one contour of 1000 by 800 mm. TearDown takes the hooks away
 * again, because they capture the fixture and the dialogs outlive it. The catalogue helpers write
 * through the fixture's data sets.
 */
#include "classic_test_support.h"

#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <string_view>

void SetClassicModel(TLineModel &Model, const std::vector<QRectF> &Contours, double Factor)
{
    Model.SetDrawScale(Factor);
    // The first index is chosen so that the last contour lands on region 0: one contour gives 0,
    // three give -2, -1 and 0.
    Model.SetCConturR(1 - int(Contours.size()));
    QRectF whole;
    int region = Model.CConturR();
    for (const QRectF &c : Contours) {
        // Regions hold model units: 1000 mm with a Factor of 10 becomes 100.
        const double l = c.left() / Factor, t = c.top() / Factor, r = c.right() / Factor, b = c.bottom() / Factor;
        Model.Regions(region++) = {{l, t, 0, 0}, {r, t, 0, 0}, {r, b, 0, 0}, {l, b, 0, 0}, {l, t, 0, 0}};
        whole = whole.united(c);
    }
    // The overall size stays in millimetres and includes the gaps between contours.
    Model.SetXG(whole.width());
    Model.SetYG(whole.height());
}

EdgeProfileDialog::Answer DialogUser::Answer()
{
    // Counted before the queue is looked at, so a question without a prepared answer shows in
    // Asked too.
    ++Asked;
    if (Answers.empty())
        return EdgeProfileDialog::Answer::Skip;
    const EdgeProfileDialog::Answer next = Answers.front();
    Answers.pop_front();
    return next;
}

void ClassicPanelTest::SetUp()
{
    Designer.Tip = 0;
    Extenders().clear();
    Special().clear();
    RasprF().OnShowModal = [this] { return ExtenderUser.Answer(); };
    PricprF().OnShowModal = [this] { return SpecialUser.Answer(); };
    SetClassicModel(Calc().LineModel, {QRectF(0, 0, 1000, 800)}, 10);
}

void ClassicPanelTest::TearDown()
{
    RasprF().OnShowModal = nullptr;
    PricprF().OnShowModal = nullptr;
    Extenders().clear();
    Special().clear();
}

namespace {

void SetField(DataSet &DS, const char *Name, const QVariant &Value)
{
    DS.FieldByName(QString::fromLatin1(Name))->SetValue(Value);
}

} // namespace

void ClassicPanelTest::AddSpecialProfile(const QString &Name, const QString &Opisanie, int NDEF, bool InCopyOnly)
{
    for (const char *set : {"t_pricl", "t_pricl_copy"}) {
        // The string_view makes this a comparison of text; two plain literals would compare by
        // address.
        if (InCopyOnly && set == std::string_view("t_pricl"))
            continue;
        DataSet &ds = Fixture.Set(QString::fromLatin1(set));
        AppendRecord(ds, [&] {
            SetField(ds, "ID", ds.RecordCount() + 100);
            SetField(ds, "NAME", Name);
            SetField(ds, "OPISANIE", Opisanie);
            SetField(ds, "W", 45);
            SetField(ds, "NDEF", NDEF);
        });
    }
}

void ClassicPanelTest::AddExtender(const QString &Name, double W, const QString &Dsc, bool InCopyOnly)
{
    for (const char *set : {"t_rassh", "t_rassh_copy"}) {
        if (InCopyOnly && set == std::string_view("t_rassh"))
            continue;
        DataSet &ds = Fixture.Set(QString::fromLatin1(set));
        AppendRecord(ds, [&] {
            SetField(ds, "ID", ds.RecordCount() + 100);
            SetField(ds, "NAME", Name);
            SetField(ds, "W", W);
            SetField(ds, "ZDSC", Dsc);
        });
    }
}

void ClassicPanelTest::SetFirstNDEF(int NDEF)
{
    // Only t_pricl changes here; the record in t_pricl_copy keeps its NDEF.
    DataSet &ds = Fixture.Set(QStringLiteral("t_pricl"));
    ds.First();
    ds.Edit();
    SetField(ds, "NDEF", NDEF);
    ds.Post();
}

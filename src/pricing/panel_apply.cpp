// Applying the selected systems: the profile state the calculation reads,
// the current article of every profile role, and the re-filtering of the
// selectors after a change.

#include "pricing/pricing_panel.h"

#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The profile roles (PARENTTIP) this unit names.
enum ProfileRole {
    FrameRole = 0,
    ImpostRole = 1,
    SashBeadRole = 3,
    FrameBeadRole = 4,
    ShtulpRole = 5,
    SashImpostRole = 6,
    ThresholdRole = 7,
    SandwichBeadRole = 8,
    SashSandwichBeadRole = 11,
    GlazingBeadRole = 12,
    ThickSandwichBeadRole = 13,
    BothImpostsRole = 14,
    Sandwich32BeadRole = 15,
    Sandwich40BeadRole = 16,
    SashRole = 202,
};

// The roles in the order they are applied; a role's position is its SORTID
// among the current articles. Later roles overwrite what earlier ones set
// (role 12 the beads of 3 and 4), and the sash reads the offsets of frame,
// threshold and impost, the shtulp those of the sash.
constexpr std::array<int, 20> ProfileRoleOrder = {0, 20, 7, 1, 6, 14, 202, 203, 210, 211,
                                                  5, 50, 3, 4, 12, 8, 11, 13, 15, 16};

// What the articles filter admits while the current articles are rebuilt:
// every role but the former sash role 2.
const QSet<int> &ArticleFilterRoles()
{
    static const QSet<int> roles = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 50, 202, 203, 210, 211};
    return roles;
}

int SortID(int Role)
{
    const auto *found = std::find(ProfileRoleOrder.begin(), ProfileRoleOrder.end(), Role);
    return found == ProfileRoleOrder.end() ? -1 : int(found - ProfileRoleOrder.begin());
}

// The bead slots a bead role fills; Second is BeadKindCount for a role
// with one slot.
struct BeadRoleSlots {
    int Role;
    BeadKind First;
    BeadKind Second;
};

constexpr BeadRoleSlots BeadRoles[] = {
    {SashBeadRole, SashBead, BeadKindCount},
    {FrameBeadRole, FrameBead, BeadKindCount},
    {GlazingBeadRole, FrameBead, SashBead},
    {SandwichBeadRole, FrameSandwichBead, SashSandwichBead},
    {SashSandwichBeadRole, SashSandwichBead, BeadKindCount},
    {ThickSandwichBeadRole, FrameSandwichBead, SashSandwichBead},
    {Sandwich32BeadRole, FrameSandwich32Bead, SashSandwich32Bead},
    {Sandwich40BeadRole, FrameSandwich40Bead, SashSandwich40Bead},
};

const BeadRoleSlots *FindBeadRole(int Role)
{
    const auto *found = std::find_if(std::begin(BeadRoles), std::end(BeadRoles),
                                     [Role](const BeadRoleSlots &Bead) { return Bead.Role == Role; });
    return found == std::end(BeadRoles) ? nullptr : found;
}

bool IsBeadRole(int Role)
{
    return FindBeadRole(Role) != nullptr;
}

QString Text(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QLatin1String(Name))->AsString();
}

int Integer(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QLatin1String(Name))->AsInteger();
}

// An article whose PAR6 rounds to 10 .. 19 is never a current article.
bool NeverCurrent(const DataSet &Articles)
{
    const double rounded = std::nearbyint(Articles.FieldByName(QStringLiteral("PAR6"))->AsFloat());
    return rounded >= 10 && rounded < 20;
}

const QString FictitiousFrame = QStringLiteral("фиктивная рама");
const QString FictitiousSash = QStringLiteral("фиктивная створка");
const QString FictitiousBead = QStringLiteral("фиктивный штапик");
const QString AssembledSashPrefix = QStringLiteral("СтворкаВСборе_");

// The current article of the articles data set as the role table reads it.
// The offsets are worked in extended precision and stored as doubles.
class AppliedArticle {
public:
    explicit AppliedArticle(const DataSet &Articles)
        : FArticles(Articles)
    {
    }

    int ID() const { return Integer(FArticles, "ID"); }
    QString Articul() const { return Text(FArticles, "ARTICUL"); }
    long double Par(int N) const
    {
        return FArticles.FieldByName(QStringLiteral("PAR%1").arg(N))->AsFloat();
    }
    long double Axis() const { return FArticles.FieldByName(QStringLiteral("AXES_DIST"))->AsFloat(); }
    // The visible width the catalogue keeps for the profile.
    long double VisibleWidth() const { return FArticles.FieldByName(QStringLiteral("WR"))->AsFloat(); }
    // The name of the calculation object in field ORField, else Fallback.
    QString ObjectName(const char *ORField, const QString &Fallback) const
    {
        QString name;
        Form4().GetORName(Integer(FArticles, ORField), Fallback, name, QString());
        return name;
    }
    QString ObjectName() const { return ObjectName("OR1_ID", Articul()); }

private:
    const DataSet &FArticles;
};

double Stored(long double Value)
{
    return double(Value);
}

// Writes one application of the role table into the profile state.
class ProfileStateWriter {
public:
    ProfileStateWriter(CalcPanelState &State, bool Classic)
        : S(State)
        , FClassic(Classic)
    {
    }

    void Apply(int Role, const AppliedArticle &A)
    {
        switch (Role) {
        case FrameRole: Frame(A); break;
        case ThresholdRole: Threshold(A); break;
        case ImpostRole: Impost(A); break;
        case SashImpostRole:
            WarnWhenZero(A.Par(2), "пакета на внутреннем импосте");
            SashImpost(A, A.Par(4));
            break;
        case BothImpostsRole:
            Impost(A);
            SashImpost(A, A.Par(5));
            break;
        case SashRole: Sash(A); break;
        case ShtulpRole: Shtulp(A); break;
        default: Beads(Role, A); break;
        }
    }

    // The threshold's fixed-glazing bead offset takes this application's
    // sash bead offset, which the sash sets after the threshold.
    void Finish()
    {
        if (FThresholdGlass)
            S.otshpg = Stored(*FThresholdGlass + S.otshro - S.otslrg);
    }

private:
    // Classic models only: a zero glass or sash offset is worth a look at
    // the drawing, but no reason to stop.
    void WarnWhenZero(long double Value, const char *What) const
    {
        if (!FClassic || Value != 0)
            return;
        MessageDlg(QStringLiteral("Внимание!\r\rНулевой отступ %1!\r\rНеобходимо проверить размеры пакетов на чертеже!")
                       .arg(QString::fromUtf8(What)),
                   TMsgDlgType::mtWarning, mbOK);
    }

    void Frame(const AppliedArticle &A)
    {
        WarnWhenZero(A.Par(3), "пакета на раме");
        const long double a = A.Axis();
        S.FrameArticleID = A.ID();
        S.ramap = A.ObjectName();
        S.otir = Stored(A.Par(1) - a);
        S.otslrg = Stored(A.Par(3) - a);
        S.otsvr = Stored(A.Par(4) - a);
        S.otshrg = Stored(A.Par(5) - a);
        S.otpr = Stored(A.Par(2));
        if (S.FBox1) {
            S.ramap = FictitiousFrame;
            S.FrameArticleID = -1;
            S.otir = S.otslrg = S.otshrg = S.otpr = 0;
            S.otsvr = 0.001;
        }
        // Without a threshold of its own the frame stands for it.
        S.ThresholdObjectName = S.ramap;
        S.otip = S.otir;
        S.otslpg = S.otslrg;
        S.otsvp = S.otsvr;
        S.otshpg = S.otshrg;
        S.otrp = 0;
        S.mehpar = false;
        S.ThresholdIndicator = 0;
        FThresholdGlass.reset();
    }

    void Threshold(const AppliedArticle &A)
    {
        if (S.FBox1)
            return;
        // Kept as one byte, as the model file stores it; the calculation
        // reads the byte itself as the threshold indicator.
        S.ThresholdIndicator = static_cast<int>(static_cast<long long>(std::nearbyint(A.Par(1))) & 0xFF);
        S.mehpar = S.ThresholdIndicator != 0;
        if (!S.mehpar)
            return;
        WarnWhenZero(A.Par(4), "створки на пороге");
        S.ThresholdObjectName = A.ObjectName();
        S.otsvp = Stored(A.Par(4));
        S.otrp = Stored(A.Par(5));
        S.otip = Stored(A.Par(2));
        S.otslpg = Stored(A.Par(3));
        FThresholdGlass = A.Par(3);
    }

    void Impost(const AppliedArticle &A)
    {
        WarnWhenZero(A.Par(3), "пакета на импосте");
        S.impostp = A.ObjectName();
        S.wimpost = Stored(A.Par(1));
        S.otii = Stored(A.Par(2));
        S.otslig = Stored(A.Par(3));
        S.otsvi = Stored(A.Par(4));
        S.otshig = Stored(A.Par(5));
    }

    // The impost in a sash; its bead offset is PAR4 of its own role and
    // PAR5 of the impost serving both.
    void SashImpost(const AppliedArticle &A, long double BeadOffset)
    {
        S.vnimpastp = A.ObjectName();
        S.wimpostv = Stored(A.Par(1));
        S.otshtvni = Stored(BeadOffset);
    }

    void Sash(const AppliedArticle &A)
    {
        WarnWhenZero(A.Par(2), "пакета на створке");
        const long double otsvr = S.otsvr;
        const long double otsvi = S.otsvi;
        const long double otsvp = S.otsvp;
        S.stvorka = A.ObjectName();
        S.AssembledSashObjectName = A.ObjectName("OR2_ID", AssembledSashPrefix + A.Articul());
        S.SashArticleID = A.ID();
        S.otslio = Stored(A.Par(2) + otsvi);
        S.otslro = Stored(A.Par(2) + otsvr);
        S.otvnir = Stored(A.Par(3) + otsvr);
        S.otvnii = Stored(A.Par(3) + otsvi);
        S.otrashst = Stored(A.Par(3));
        S.otshro = Stored(A.Par(1) + otsvr);
        S.otshio = Stored(A.Par(1) + otsvi);
        S.otslpo = Stored(otsvp + S.otslro - otsvr);
        S.otshpo = Stored(otsvp + S.otshro - otsvr);
        S.LamSidesSwapped = A.Par(4) != 0;
        S.DeltaZ = Stored(A.Par(5));
        if (S.FBox2) {
            S.stvorka = FictitiousSash;
            S.AssembledSashObjectName = AssembledSashPrefix + FictitiousSash;
            S.SashArticleID = -1;
        }
    }

    void Shtulp(const AppliedArticle &A)
    {
        const long double otsvr = S.otsvr;
        S.ShtulpObjectName = A.ObjectName();
        S.ShtulpArticleID = A.ID();
        S.ShtulpWidth = Stored(A.VisibleWidth());
        S.otsvsh = Stored(A.Par(1));
        const long double otsvsh = S.otsvsh;
        S.otslshtg = Stored(otsvsh + S.otslro - otsvr);
        S.otshshtg = Stored(otsvsh + S.otshro - otsvr);
        S.otvnisht = Stored(otsvsh + S.otvnir - otsvr);
        S.hshnakl = Stored(A.Par(3));
    }

    void Beads(int Role, const AppliedArticle &A)
    {
        const BeadRoleSlots *bead = FindBeadRole(Role);
        if (!bead)
            return;
        const BeadSlot slot{A.ObjectName(), A.Articul()};
        for (BeadKind kind : {bead->First, bead->Second}) {
            if (kind != BeadKindCount)
                S.BeadSlots[kind] = slot;
        }
        if (Role == ThickSandwichBeadRole) {
            S.SandwichThickness = Stored(A.Par(3));
            S.SandwichBeadArticleID = A.ID();
        }
    }

    CalcPanelState &S;
    const bool FClassic;
    std::optional<long double> FThresholdGlass; // PAR3 of a threshold with a mechanical joint
};

// Switches the articles' filter off until Restore, or until it goes out of
// scope after a failure.
class FilterSwitchedOff {
public:
    explicit FilterSwitchedOff(DataSet &DS)
        : FDataSet(DS)
    {
        FDataSet.SetFiltered(false);
    }
    ~FilterSwitchedOff()
    {
        try {
            Restore();
        } catch (...) {
            // Only after a failure: that failure is the one to report.
        }
    }
    FilterSwitchedOff(const FilterSwitchedOff &) = delete;
    FilterSwitchedOff &operator=(const FilterSwitchedOff &) = delete;

    void Restore()
    {
        if (std::exchange(FRestored, true))
            return;
        FDataSet.SetFiltered(true);
    }

private:
    DataSet &FDataSet;
    bool FRestored = false;
};

// The articles a role offers in catalogue order: the first and the last,
// and how many.
struct RoleOffer {
    int Role = 0;
    int FirstID = 0;
    QString FirstArticul;
    int LastID = 0;
    int Count = 0;
};

std::vector<RoleOffer> OffersByRole(DataSet &Articles)
{
    std::vector<RoleOffer> offers;
    for (Articles.First(); !Articles.Eof(); Articles.Next()) {
        if (NeverCurrent(Articles))
            continue;
        const int role = Integer(Articles, "PARENTTIP");
        const int id = Integer(Articles, "ID");
        auto offer = std::find_if(offers.begin(), offers.end(), [role](const RoleOffer &O) { return O.Role == role; });
        if (offer == offers.end())
            offer = offers.insert(offers.end(), RoleOffer{role, id, Text(Articles, "ARTICUL"), id, 0});
        offer->LastID = id;
        ++offer->Count;
    }
    return offers;
}

void SetNART(DataSet &Current, const QString &Articul)
{
    // A lookup field finds the text itself.
    Field *text = Current.FieldByName(QStringLiteral("NART"));
    if (text->Kind() == FieldKind::Data)
        text->SetAsString(Articul);
}

} // namespace

// --- applying ------------------------------------------------------------------

void PricingPanel::ConnectApplyControls()
{
    for (PanelCheckBox *box : {&FBox1, &FBox2, &FBox3})
        box->OnClick = [this](PanelControl *Sender) { FBox1Click(Sender); };
}

void PricingPanel::ApplyExecute()
{
    // The selectors' defaults are the panel's selections, not profile state.
    if (ComboBoxPaneTypes.ItemIndex() < 0)
        ComboBoxPaneTypes.SetItemIndex(1);
    if (ComboBoxCTypes.ItemIndex() < 0)
        ComboBoxCTypes.SetItemIndex(0);

    CalcEnvironment &environment = FCalc.Environment();
    CalcPanelState &S = FState;
    const CalcPanelState before = S;
    auto restore = qScopeGuard([this, &before] { FState = before; });

    S.LamSidesSwapped = false;
    S.ProfileSystemPrefix = Text(environment.profsys(), "PROFNAME") + QLatin1Char('_');
    DataSet &fittings = environment.furn();
    S.FittingsPrefix = Text(fittings, "FURN") + QLatin1Char('_');
    S.AppliedColorName = S.FullColorName;
    for (QString *name : {&S.ramap, &S.impostp, &S.vnimpastp, &S.stvorka, &S.AssembledSashObjectName,
                          &S.ThresholdObjectName, &S.ShtulpObjectName})
        name->clear();
    // A bead slot no role fills keeps its article text.
    for (BeadSlot &bead : S.BeadSlots)
        bead.Object.clear();
    S.ProductQty = SpinEditQty.Value();
    S.GlassUnitName = ComboBoxPaneTypes.Text();
    S.otsvp = S.otslpo = S.otslpg = S.otii = S.DeltaZ = S.SandwichThickness = 0;
    // The calculation also reads the shtulp's article and the articles applied.
    S.FrameArticleID = S.SashArticleID = S.SandwichBeadArticleID = S.ShtulpArticleID = 0;
    S.ShtulpWidth = 0;
    S.ThresholdIndicator = 0;
    S.SelectedArticles.clear();
    S.GlobalProfileParams.fill(0);
    if (Integer(fittings, "ShtPO") != 0) {
        S.ShtulpLeftCodes = {1, 9, 11, 13};
        S.ShtulpRightCodes = {2, 10, 12, 14};
    } else {
        S.ShtulpLeftCodes = {1, 11};
        S.ShtulpRightCodes = {2, 12};
    }

    DataSet &articles = environment.articuls();
    DataSet &current = environment.curarticuls();
    {
        current.DisableControls();
        const EnableControlsOnExit enableCurrent(current);
        articles.DisableControls();
        const EnableControlsOnExit enableArticles(articles);
        FilterSwitchedOff unfiltered(articles);
        for (current.First(); !current.Eof(); current.Next()) {
            if (Text(current, "NART").isEmpty())
                throw Exception(QStringLiteral("Ошибка филтрации таблицы артикулов!"));
        }
        ProfileStateWriter writer(S, FCalc.Designer().ModelTip() != 7);
        const AppliedArticle article(articles);
        for (int role : ProfileRoleOrder) {
            if (!current.Locate(QStringLiteral("PARENTTIP"), role))
                continue;
            if (!articles.Locate(QStringLiteral("ID"), Integer(current, "ARTICULID")))
                throw Exception(QStringLiteral("Внимание! Не найдено соответсвие профилю - %s !"),
                                {Text(current, "NART")});
            if (Integer(articles, "PARENTTIP") != role)
                continue;
            writer.Apply(role, article);
            S.SelectedArticles << article.ID();
            StoreGPP();
        }
        writer.Finish();
        for (current.First(); !current.Eof(); current.Next()) {
            if (SortID(Integer(current, "PARENTTIP")) < 0)
                throw Exception(QStringLiteral("Внимание! Профиль неизвестного типа - %s !"), {Text(current, "NART")});
        }
        unfiltered.Restore();
    }
    if (S.FBox3) {
        for (BeadSlot &bead : S.BeadSlots)
            bead = {FictitiousBead, FictitiousBead};
    }
    current.First();
    restore.dismiss();
}

// --- the current articles --------------------------------------------------------

void PricingPanel::FilterArticuls()
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &articles = environment.articuls();
    DataSet &current = environment.curarticuls();
    FCalc.ArticleKindFilter = ArticleFilterRoles();
    current.DisableControls();
    const EnableControlsOnExit enableCurrent(current);
    articles.DisableControls();
    const EnableControlsOnExit enableArticles(articles);
    articles.SetFiltered(false);
    articles.SetFilter(QString());
    articles.SetFiltered(true);

    {
        // A role keeps its article while it is offered; a new construction
        // type keeps only the beads.
        const auto changed = qScopeGuard([this] { ConstrTypeChanging = false; });
        for (current.First(); !current.Eof();) {
            const int role = Integer(current, "PARENTTIP");
            const bool offered = articles.Locate(QStringLiteral("ARTICUL;PARENTTIP"),
                                                 QVariantList{Text(current, "NART"), role});
            if (!offered || (ConstrTypeChanging && !IsBeadRole(role)) || NeverCurrent(articles)) {
                current.Delete();
                continue;
            }
            current.Edit();
            current.FieldByName(QStringLiteral("ARTICULID"))->SetAsInteger(Integer(articles, "ID"));
            current.FieldByName(QStringLiteral("QOP"))->SetAsInteger(0);
            current.Post();
            current.Next();
        }
    }

    // Every role offered gets its row; a new one takes the role's first article.
    for (const RoleOffer &offer : OffersByRole(articles)) {
        if (current.Locate(QStringLiteral("PARENTTIP"), offer.Role)) {
            current.Edit();
            current.FieldByName(QStringLiteral("ID"))->SetAsInteger(offer.LastID);
            current.FieldByName(QStringLiteral("QOP"))->SetAsInteger(Integer(current, "QOP") + offer.Count);
            current.Post();
            continue;
        }
        AppendRecord(current, [&current, &offer] {
            current.FieldByName(QStringLiteral("ID"))->SetAsInteger(offer.LastID);
            current.FieldByName(QStringLiteral("ARTICULID"))->SetAsInteger(offer.FirstID);
            current.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(offer.Role);
            current.FieldByName(QStringLiteral("SORTID"))->SetAsInteger(SortID(offer.Role));
            current.FieldByName(QStringLiteral("QOP"))->SetAsInteger(offer.Count);
            SetNART(current, offer.FirstArticul);
        });
    }
    current.First();
}

// --- re-filtering the selectors ------------------------------------------------------

void PricingPanel::FilterPExecute(PanelControl *Sender)
{
    for (CatalogueMenuItem *menu : {&PopupMenuPanes, &PopupMenuKompl, &PopupMenuLamTypes})
        menu->Clear();
    FCalc.InvalidateResults();
    RefreshProfSys();
    RefreshSProfs();
    if (Sender == &ComboBoxCTypes || Sender == &FBox1) {
        TabSheet4Show();
        TabSheetModelShow();
    }
    // The rebuild of the articles clears the mark; a failure before it must too.
    const auto changed = qScopeGuard([this] { ConstrTypeChanging = false; });
    if (!RefreshConstrTypes(true))
        ConstrTypeChanging = true;
    RefreshFurnSys();
    RefreshUTypes(true);
    RefreshLamTypes(true);
    RefreshFDecors();
    Action(QStringLiteral("LoadProfiles")).Execute();

    // The glass unit stays, or one of the same exchange ID takes its place.
    DataSet &panes = FCalc.Environment().panetypes();
    const QString shown = ComboBoxPaneTypes.Text();
    const QString exchangeID = panes.Locate(QStringLiteral("NAME"), shown, LocateOption::CaseInsensitive)
                                   ? Text(panes, "EX_ID")
                                   : QString();
    PopupMenuPanes.Clear();
    RefreshPaneTypes();
    if (!shown.isEmpty()) {
        if (ComboBoxPaneTypes.IndexOf(shown) >= 0) {
            ComboBoxPaneTypes.SelectText(shown);
        } else if (!exchangeID.isEmpty() &&
                   panes.Locate(QStringLiteral("EX_ID"), exchangeID, LocateOption::CaseInsensitive)) {
            ComboBoxPaneTypes.SelectText(Text(panes, "NAME"));
        } else {
            AddCalcWarning(FillPlaceholders(
                TranslateText(QStringLiteral("{Внимание}! {Стеклопакета \"%s\" больше нет в списке для выбора}! "
                                             "{Установлен пакет по умолчанию}!")),
                {shown}));
            ComboBoxPaneTypes.SetItemIndex(0);
        }
    }
    UpdatePaneTemplate();
    PanelAction &paneTemplate = Action(QStringLiteral("PanesTemplateA"));
    if (Sender == &ComboBoxPaneTypes && paneTemplate.Enabled())
        paneTemplate.Execute();
    FilterArticuls();
    // The picture tables of extenders and special profiles live in the data
    // module alone.
    if (DM) {
        RefilterKeepID(*DM->frst, true);
        RefilterKeepID(*DM->scnd, true);
    }
}

void PricingPanel::FBox1Click(PanelControl *Sender)
{
    FCalc.InvalidateResults();
    if (Sender)
        FilterPExecute(&FBox1);
}

void PricingPanel::FBox1Click()
{
    PullState();
    FBox1Click(nullptr);
}

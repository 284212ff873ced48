#!/usr/bin/env bash
# Renders the main windows offscreen, as a person sees them on a fresh data
# folder, into build/screenshots (login.png, session.png, session_menu.png
# with the session window's menu open, main.png), the road on the starter
# catalogue (starter_designer.png with a two-field window of the model
# library, starter_ctrl.png with its price, starter_orders.png with the
# order, starter_offer.png with the first page of its offer) and the calculation panel
# over the calculation fixture's base window (ctrl.png), with offer options
# on the pages of their groups (ctrl_options.png), the same in a window
# 800 x 600 on its accessory and parameter pages (ctrl_800.png,
# ctrl_800_params.png), on the classic
# special-profile page of a balcony block (ctrl_classic.png), and the accessory
# installation dialog over its impost window (setallkompl.png), and the
# editor's control form on its frame and impost tabs with the start square
# (zk_image_control.png, zk_image_control_impost.png), on its result tab with the fixture's base window
# (zk_image_control_result.png) and on its model tab with a template sketch
# and the model library (zk_model_tab.png), the editor's profile, size,
# construction type and division dialogs (set_bar_properties.png,
# query_size.png, set_constr_type.png, div_params.png), the new-construction
# dialog on its arch tab (main_size.png), and the designer window in its
# graphic-editor face with the fixture's base window on the result tab
# (designer.png), and the classic drawing of the fixture's classic window
# (classic_window.png), the designer window's classic face with that window
# (designer_classic.png), the opening-type editor over its two openings
# (opening_types.png) and the size and glass division dialogs (enter_sz.png,
# rasb_in.png).
# The orders window over a few orders with positions (orders.png), its batches
# tab (batches.png), the client and accessory pickers (client_picker.png,
# accessory_picker.png) and its small dialogs (move_offers.png, ch_params.png,
# select_margins.png, dev_nest.png, ch_date.png, offer_buffer.png).
# The report preview and the report designer on a three-page offer
# (report_preview.png, report_designer.png), and the preview of commercial
# offer 1 of a priced order (offer_preview.png), also with a company logo
# picked as a Windows metafile (offer_metafile_logo.png).
# The production batch window over three orders before and after their
# preparation into cut jobs (batch_window.png, batch_window_jobs.png).
# The catalogue editor on its objects page over the calculation fixture's
# catalogue (catalogue.png), and the object editor on the fixture's sash assembly
# with its content tab (object_editor.png) and the condition builder
# (constr_conf_expr.png).
# The remnant stock window on its stock and history pages (rec_form.png,
# rec_form_history.png) and the barcode station with a scanned position and
# its drawing report (draft_preview.png).
# The sheet-cutting window after a finished run (main_cut.png) and on its
# data page (main_cut_data.png), its detail
# window with a piece left (det_info.png) and the
# real-waste window with three profile rows (add_recyclers.png).
# The order server worker's window with its log (bm_server.png) and its
# control panel over a running worker (bm_control.png).
# With a language (ru, ua, en, de, it, pl: scripts/screenshots.sh de) the
# windows show in it, chosen as the login chooses it for a new user (the
# system's language), into build/screenshots/<language>.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_BUILD_DIR:-$ROOT/build}"

if [ $# -gt 0 ]; then
  case "$1" in
    ru) locale=ru_RU ;; ua) locale=uk_UA ;; en) locale=en_GB ;;
    de) locale=de_DE ;; it) locale=it_IT ;; pl) locale=pl_PL ;;
    *) echo "usage: $0 [ru|ua|en|de|it|pl]" >&2; exit 2 ;;
  esac
  export LC_ALL="$locale.UTF-8" BRELMOX_SYSTEM_LANGUAGE=1
  export BRELMOX_SCREENSHOTS_DIR="$BUILD_DIR/screenshots/$1"
fi

"$ROOT/scripts/setup.sh"
BRELMOX_TARGET=test_shell "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_pricing "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_editor "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_designer "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_offers "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_platform_report_ui "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_catalogue "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_reports "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_production "$ROOT/scripts/build.sh"
BRELMOX_TARGET=test_server "$ROOT/scripts/build.sh"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/shell/test_shell" --gtest_filter='Screenshots.*'
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/pricing/test_pricing" --gtest_filter='*Screenshots.*'
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/editor/test_editor" --gtest_filter='*Screenshots.*'
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/designer/test_designer" --gtest_filter='*Screenshots.*'
QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="${FIREBIRD_LOCK:-$(mktemp -d)}" \
  "$BUILD_DIR/tests/offers/test_offers" --gtest_filter='*Screenshots.*'
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/platform_report_ui/test_platform_report_ui" --gtest_filter='ReportScreenshots.*'
QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="${FIREBIRD_LOCK:-$(mktemp -d)}" \
  "$BUILD_DIR/tests/catalogue/test_catalogue" --gtest_filter='*Screenshots.*'
QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="${FIREBIRD_LOCK:-$(mktemp -d)}" \
  "$BUILD_DIR/tests/reports/test_reports" --gtest_filter='OfferScreenshots.*:MetafileLogoOffice.*'
QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="${FIREBIRD_LOCK:-$(mktemp -d)}" \
  "$BUILD_DIR/tests/production/test_production" --gtest_filter='*Screenshots.*:*.Screenshots'
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/server/test_server" --gtest_filter='*.Screenshots'
echo "Screenshots: ${BRELMOX_SCREENSHOTS_DIR:-$BUILD_DIR/screenshots}"

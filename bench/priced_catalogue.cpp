/*
 * Fills the two databases of a fresh login with generated data for the benchmarks. One currency
 * and one margin go in first, then each object and its price row are inserted in step under the
 * same number, through statements prepared once. Goods and prices use separate transactions, and
 * both are committed at the end.
 */
#include "priced_catalogue.h"

#include "data/brsrv.h"
#include "foundation/utils/stored_values.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

PricedCatalogue::PricedCatalogue()
{
    FbTransaction &catalogue = module->IBTransactionG();
    FbTransaction &prices = module->IBTransactionP();
    FbExecute(prices, QStringLiteral("insert into currency (id, name, c1, c2, c3) values (1, 'Курс', ?, ?, ?)"),
              {EncodeStoredValue(40), EncodeStoredValue(1), EncodeStoredValue(42)});
    FbExecute(prices, QStringLiteral("insert into margins (id, name, zvalue) values (1, 'Наценка', ?)"),
              {EncodeStoredValue(1.3)});
    FbStatement object(catalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type) "
                                                 "values (?, 0, ?, ?, 1)"));
    FbStatement price(prices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in, p_in1, p_in2, p_in3) "
                                             "values (?, 1, 1, ?, ?, ?, ?)"));
    for (int id = 1; id <= Objects; ++id) {
        object.SetParam(0, id);
        object.SetParam(1, QStringLiteral("Объект %1").arg(id));
        object.SetParam(2, QStringLiteral("A-%1").arg(id));
        object.Execute();
        price.SetParam(0, id);
        // Parameters 1 to 4 are p_in to p_in3, each one higher than the last: object 10 gets 6, 7,
        // 8 and 9.
        for (int k = 1; k <= 4; ++k)
            price.SetParam(k, EncodeStoredValue(id * 0.5 + k));
        price.Execute();
    }
    TBRSRV::CommitTransaction(catalogue);
    TBRSRV::CommitTransaction(prices);
}

/* The starter catalogue: what a new data folder's catalogue holds once the
   schema steps of its first session have completed it. It is a sample to be
   replaced by the dealer's catalogue: every price is a rounded sample.

   Rows refer to each other by name (objects by MAT_NAME, systems by
   PROFNAME, folders by NAME), never by a written ID: every ID comes from the
   table's generator, as the catalogue editor takes it.

   Sizes are those of the systems' cross-sections as a window maker measures
   them, in mm from the outer edge of the profile:
   - W1 the face width, W2 where the sash's outer edge lies on it (the face
     less the sash overlap), W5 the sight line (where the glazing beads sit),
     W6 the edge of the glass unit (the sight line less the glass rebate);
   - a frame article gives them as PAR1 = W1, PAR4 = W2, PAR5 = W5, PAR3 = W6;
     an impost as half widths from its axis, PAR2 = W1, PAR4 = W2, PAR5 = W5,
     PAR3 = W6; a sash as PAR3 = W1, PAR1 = W5, PAR2 = W6;
   - SV of the system is the weld allowance at each end of a bar, so a frame
     bar is the construction's size plus 2 x SV. */

/* Prices: the purchase prices are kept in three currencies (PRICE_1 roubles,
   PRICE_2 dollars, PRICE_3 euros) and the price is worked out through the
   currencies (setting 1600 = 1) at the rates 1601..1603; the price group's
   coefficient is the dealer's margin (group 1 row 1604, 2 row 1607, 3 row
   1605, 4 row 1608, 5 row 1606, 6 row 1609). */
/* The orders are in roubles (setting 2: 3 = руб.), and a new order takes
   the number after the greatest one (setting 13). */
INSERT INTO USERCONFIG (ID, I1) VALUES (2, 3);
INSERT INTO USERCONFIG (ID, I1) VALUES (13, 1);
/* A saved position keeps its bar parameters (table switch 6), which the
   barcode station looks the printed piece labels up in. */
INSERT INTO USERCONFIG (ID, I1) VALUES (102806, 1);
INSERT INTO USERCONFIG (ID, I1) VALUES (1600, 1);
INSERT INTO USERCONFIG (ID, F1) VALUES (1601, 1);
INSERT INTO USERCONFIG (ID, F1) VALUES (1602, 90);
INSERT INTO USERCONFIG (ID, F1) VALUES (1603, 100);
/* Profiles and reinforcement. */
INSERT INTO USERCONFIG (ID, F1) VALUES (1604, 1.6);
/* Fittings. */
INSERT INTO USERCONFIG (ID, F1) VALUES (1607, 1.4);
/* Glass units. */
INSERT INTO USERCONFIG (ID, F1) VALUES (1605, 1.5);
/* Seals, additions and services. */
INSERT INTO USERCONFIG (ID, F1) VALUES (1608, 1.5);
INSERT INTO USERCONFIG (ID, F1) VALUES (1606, 1);
INSERT INTO USERCONFIG (ID, F1) VALUES (1609, 1);

INSERT INTO REGIONS (ID, NAME, DSC) VALUES (gen_id(REGIONS_ID, 1), 'Центральный', 'Регион по умолчанию');

/* The road of an order through the company, the statuses the orders window
   and the automation's SetOfferStatus give orders: without passwords or
   rules, shown in every version. */
INSERT INTO STATUS (ID, NAME, O, P, HID) VALUES (gen_id(STATUS_ID, 1), 'Принят', 1, 0, 0);
INSERT INTO STATUS (ID, NAME, O, P, HID) VALUES (gen_id(STATUS_ID, 1), 'В производстве', 1, 0, 0);
INSERT INTO STATUS (ID, NAME, O, P, HID) VALUES (gen_id(STATUS_ID, 1), 'Изготовлен', 1, 0, 0);
INSERT INTO STATUS (ID, NAME, O, P, HID) VALUES (gen_id(STATUS_ID, 1), 'Отгружен', 1, 0, 0);

/* The barcode station's area of the first user ("1"): it takes every code
   as it comes and shows the scanned item's assembly drawing (report 1). */
INSERT INTO NCONFIG (ID, NAME, AREANO, CNOR, CNOS, CNOP, CNOK, CWMODE, REPNO, PRINTAFTER, FREESCAN, UPDATETIME)
  VALUES (gen_id(NCONFIG_ID, 1), '1', 1, 0, 0, 0, 0, 0, 1, 0, 0, 0);

/* Folders of the objects. */
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Профили', 1);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Армирование', 2);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Уплотнители', 3);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Стеклопакеты', 4);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Фурнитура', 5);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Доборные элементы', 6);
INSERT INTO GOODCAT (ID, PID, NAME, SORTID) VALUES (gen_id(GOODCAT_ID, 1), 0, 'Услуги', 7);

/* The profile systems: weld allowance 3 mm a bar end, sash overlap 8 mm,
   glazing bead 20 mm high, mitred bead joints; mounting 10 % and
   dismantling 5 % of the price. */
INSERT INTO PROFSYS (ID, PROFNAME, DSC, ORDERID, SV, FFH, SHWR, DTT, MINR, MINRS, MINRI, VCUTOFF,
                     MONTP, DEMONTP, HID, HIA, OR1_ID, OR2_ID, OR3_ID, OR4_ID, OR5_ID)
  VALUES (gen_id(PROFSYS_ID, 1), 'ПВХ-70', 'Пятикамерная система 70 мм, стеклопакет 32 мм', 1, 3, 8, 20, 1,
          300, 300, 300, 0, 10, 5, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO PROFSYS (ID, PROFNAME, DSC, ORDERID, SV, FFH, SHWR, DTT, MINR, MINRS, MINRI, VCUTOFF,
                     MONTP, DEMONTP, HID, HIA, OR1_ID, OR2_ID, OR3_ID, OR4_ID, OR5_ID)
  VALUES (gen_id(PROFSYS_ID, 1), 'ПВХ-60', 'Трехкамерная система 60 мм, стеклопакет 24 мм', 2, 3, 8, 20, 1,
          300, 300, 300, 0, 10, 5, 0, 0, 0, 0, 0, 0, 0);

/* One fittings system for both profile systems. */
INSERT INTO FURN (ID, FURN, DSC, SORTID, HID, OR_ID, SHTPO)
  VALUES (gen_id(FURN_ID, 1), 'Стандарт', 'Поворотно-откидная фурнитура', 1, 0, 0, 0);

INSERT INTO CONSTRTYPES (ID, PID, NAME, K, FT, CHANGEPANESIZES, HID)
  VALUES (gen_id(CONSTRTYPES_ID, 1), 0, 'Окно', 1, 0, 0, 0);
INSERT INTO CONSTRTYPES (ID, PID, NAME, K, FT, CHANGEPANESIZES, HID)
  VALUES (gen_id(CONSTRTYPES_ID, 1), 0, 'Балконная дверь', 1, 1, 0, 0);
INSERT INTO CONSTRTYPES (ID, PID, NAME, K, FT, CHANGEPANESIZES, HID)
  VALUES (gen_id(CONSTRTYPES_ID, 1), 0, 'Входная дверь', 1.2, 0, 0, 0);

/* Seal types: U is the colour code the links' conditions read as
   [УПЛОТНИТЕЛЬ]. */
INSERT INTO UTYPES (ID, PID, NAME, U) VALUES (gen_id(UTYPES_ID, 1), '', 'Уплотнитель черный', 1);
INSERT INTO UTYPES (ID, PID, NAME, U) VALUES (gen_id(UTYPES_ID, 1), '', 'Уплотнитель серый', 2);

/* Laminations: white without a colour code, two foils on either side. */
INSERT INTO LAMTYPES (ID, NAME, CODE, BCOLOR, CN, CV, CD, ZVALUE, HID, SORTID, FDECOR)
  VALUES (gen_id(LAMTYPES_ID, 1), 'Белый', 0, 16777215, 1, 0, 0, 0, 0, 1, 0);
INSERT INTO LAMTYPES (ID, NAME, CODE, BCOLOR, CN, CV, CD, ZVALUE, HID, SORTID, FDECOR)
  VALUES (gen_id(LAMTYPES_ID, 1), 'Золотой дуб', 5, 3368601, 1, 1, 1, 0, 0, 2, 0);
INSERT INTO LAMTYPES (ID, NAME, CODE, BCOLOR, CN, CV, CD, ZVALUE, HID, SORTID, FDECOR)
  VALUES (gen_id(LAMTYPES_ID, 1), 'Орех', 6, 1329788, 1, 1, 1, 0, 0, 3, 0);

/* The lists below are unions of literals, which Firebird pads to their
   longest text: every text taken from them is trimmed. */

/* Objects. A profile's object is named by its article and counts its bar
   length in metres; glass units count square metres; fittings pieces. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '[ДЛИНА]', 1000, 'м', 0, 1, o.P, 0, 0, c.ID
  FROM (SELECT 'ПВХ-70 Рама 66' N, '70.101' A, 260 P FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Створка 77', '70.201', 290 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Импост 82', '70.301', 280 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Штульп 64', '70.401', 250 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Т-профиль 64', '70.601', 270 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Штапик рамы 32', '70.501', 45 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Штапик створки 32', '70.502', 45 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Рама 58', '60.101', 190 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Створка 74', '60.201', 215 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Импост 78', '60.301', 205 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Штульп 64', '60.401', 185 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Т-профиль 64', '60.601', 195 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Штапик рамы 24', '60.501', 35 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Штапик створки 24', '60.502', 35 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Профили';

/* The connector that joins the frames of a balcony block, for both
   systems: a bar of the division's length. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), 'Соединительный профиль 4', 'С-4', '[ДЛИНА]', 1000, 'м', 0, 1, 60, 0, 0, c.ID
  FROM GOODCAT c WHERE c.NAME = 'Профили';

/* Glazing bars, glued onto the glass unit: a bar of the pane's length less
   nothing at its ends or crossings, priced by the metre. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '[ДЛИНА]', 1000, 'м', 0, 1, o.P, 0, 0, c.ID
  FROM (SELECT 'Раскладка 18 мм белая' N, 'РС-18' A, 70 P FROM RDB$DATABASE
        UNION ALL SELECT 'Раскладка 26 мм белая', 'РС-26', 85 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Профили';
INSERT INTO INNERS (ID, PID, ZTYPE, W, KREST, TORC, DUPLEX, DUPLEXKREST, DUPLEXTORC, NAME, OR_ID, DBL)
  SELECT gen_id(INNERS_ID, 1), 0, 0, o.W, 0, 0, 0, 0, 0, g.MAT_NAME, g.ID, 0
  FROM (SELECT 'Раскладка 18 мм белая' N, 18 W FROM RDB$DATABASE
        UNION ALL SELECT 'Раскладка 26 мм белая', 26 FROM RDB$DATABASE) o,
       GOODS g
  WHERE g.MAT_NAME = TRIM(o.N);

/* Reinforcement ends 50 mm short of each welded corner. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '[ДЛИНА]-100', 1000, 'м', 0, 1, o.P, 0, 0, c.ID
  FROM (SELECT 'Армирование рамы 1,5 мм' N, 'АР-15' A, 95 P FROM RDB$DATABASE
        UNION ALL SELECT 'Армирование створки 1,5 мм', 'АС-15', 90 FROM RDB$DATABASE
        UNION ALL SELECT 'Армирование импоста 2 мм', 'АИ-20', 120 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Армирование';

INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '[ДЛИНА]', 1000, 'м', 0, 4, o.P, 0, 0, c.ID
  FROM (SELECT 'Уплотнитель EPDM черный' N, 'У-Ч' A, 18 P FROM RDB$DATABASE
        UNION ALL SELECT 'Уплотнитель EPDM серый', 'У-С', 20 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Уплотнители';

/* Glass units, priced in euros a square metre. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '[ШИРИНА]*[ВЫСОТА]', 1000000, 'м2', 0, 3, 0, 0, o.P, c.ID
  FROM (SELECT 'Стеклопакет 4-16-4' N, '4-16-4' A, 14 P FROM RDB$DATABASE
        UNION ALL SELECT 'Стеклопакет 4-16-4И' , '4-16-4И', 18 FROM RDB$DATABASE
        UNION ALL SELECT 'Стеклопакет 4-6-4-6-4', '4-6-4-6-4', 22 FROM RDB$DATABASE
        UNION ALL SELECT 'Стеклопакет 4-24-4', '4-24-4', 15 FROM RDB$DATABASE
        UNION ALL SELECT 'Стеклопакет 4-10-4-10-4', '4-10-4-10-4', 23 FROM RDB$DATABASE
        UNION ALL SELECT 'Стеклопакет 4-10-4-10-4И', '4-10-4-10-4И', 28 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Стеклопакеты';

/* Fittings, priced in dollars. The sets are chosen by the sash's opening,
   height and hinge side in the links of "Стандарт_СтворкаВСборе". */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N), TRIM(o.A), '1', 1, 'шт', 0, 2, 0, o.P, 0, c.ID
  FROM (SELECT 'Комплект поворотно-откидной до 1400' N, 'ПО-1400' A, 32 P FROM RDB$DATABASE
        UNION ALL SELECT 'Комплект поворотно-откидной до 2400', 'ПО-2400', 41 FROM RDB$DATABASE
        UNION ALL SELECT 'Комплект поворотный', 'П-2400', 24 FROM RDB$DATABASE
        UNION ALL SELECT 'Комплект откидной', 'О-1200', 19 FROM RDB$DATABASE
        UNION ALL SELECT 'Петля нижняя левая', 'ПН-Л', 3 FROM RDB$DATABASE
        UNION ALL SELECT 'Петля нижняя правая', 'ПН-П', 3 FROM RDB$DATABASE
        UNION ALL SELECT 'Ручка оконная белая', 'Р-Б', 4 FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = 'Фурнитура';

/* The sash assembly of the fittings system holds the fittings of each sash. */
INSERT INTO GOODS (ID, MAT_NAME, MAT_TYPE, ZGROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), 'Стандарт_СтворкаВСборе', 0, 0, 0, 0, 0, c.ID FROM GOODCAT c WHERE c.NAME = 'Фурнитура';

/* The mounting row of the offer is this object (MATGROUP1 "монтаж"). */
INSERT INTO GOODS (ID, MAT_NAME, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, MATGROUP1, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), 'Монтаж', '1', 1, 'шт', 3, 'монтаж', 0, 0, 0, 0, c.ID FROM GOODCAT c WHERE c.NAME = 'Услуги';

/* The additions a dealer sells with a window, each priced by its object
   (the addition's name + "_Объект"): sills and drips by the metre of their
   length, slopes by the metre along the top and both sides of the window:
   its width and twice its height, the tallest frame's when the window has
   several (both jambs of a balcony block's step are then covered), a
   mosquito net and delivery by the piece. */
INSERT INTO GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, PID)
  SELECT gen_id(GOODS_ID, 1), TRIM(o.N) || '_Объект', TRIM(o.A), TRIM(o.E), o.T, TRIM(o.U), 0, 4, o.P, 0, 0, c.ID
  FROM (SELECT 'Подоконник ПВХ 250' N, 'ПД-250' A, '[ДЛИНА]' E, 1000 T, 'м' U, 550 P, 'Доборные элементы' F
        FROM RDB$DATABASE
        UNION ALL SELECT 'Подоконник ПВХ 400', 'ПД-400', '[ДЛИНА]', 1000, 'м', 800, 'Доборные элементы' FROM RDB$DATABASE
        UNION ALL SELECT 'Отлив оцинкованный 150', 'ОТ-150', '[ДЛИНА]', 1000, 'м', 260, 'Доборные элементы'
                  FROM RDB$DATABASE
        UNION ALL SELECT 'Откос ПВХ', 'ОК-ПВХ', '[ДЛИНА]+2*MAX([ВЫСОТА1];[ВЫСОТА2];[ВЫСОТА3])', 1000, 'м', 380,
                         'Доборные элементы'
                  FROM RDB$DATABASE
        UNION ALL SELECT 'Москитная сетка', 'МС', '1', 1, 'шт', 1200, 'Доборные элементы' FROM RDB$DATABASE
        UNION ALL SELECT 'Доставка', 'ДОСТ', '1', 1, 'шт', 1500, 'Услуги' FROM RDB$DATABASE) o,
       GOODCAT c
  WHERE c.NAME = o.F;

INSERT INTO KOMLCAT (ID, PID, NAME, SORTID, HID) VALUES (gen_id(KOMLCAT_ID, 1), 0, 'Подоконники и отливы', 1, 0);
INSERT INTO KOMLCAT (ID, PID, NAME, SORTID, HID) VALUES (gen_id(KOMLCAT_ID, 1), 0, 'Откосы и сетки', 2, 0);
INSERT INTO KOMLCAT (ID, PID, NAME, SORTID, HID) VALUES (gen_id(KOMLCAT_ID, 1), 0, 'Услуги', 3, 0);

/* Types: 1 a piece by length and width (the dialog asks up to MAXL long and
   MAXW wide, the length starting at the window's width, which it follows
   when placed "По ширине"; SNAME1 captions a length that stands for more);
   5 an item on a sash, or on an opening of sizes typed by hand, that its
   object measures by [ШИРИНА] and [ВЫСОТА] (MAXL 7 offers the openings that
   hold a sash); 2 goods or a service of the order. */
INSERT INTO KOMPL (ID, PID, NAME, TIP, MAT, ZDESC, MAXL, MAXW, DEMONT, SORTID, NSID, HIA, TEXTDSC, SNAME1)
  SELECT gen_id(KOMPL_ID, 1), f.ID, TRIM(k.N), k.T, TRIM(k.M), TRIM(k.D), k.L, k.W, 0, k.O, 0, 0, TRIM(k.X), TRIM(k.S)
  FROM (SELECT 'Подоконник ПВХ 250' N, 1 T, 'ПД-250' M, 'подоконник' D, 2500 L, 250 W, 1 O,
               'Подоконники и отливы' F, 'Подоконник ПВХ белый шириной до 250 мм.' X,
               CAST(NULL AS VARCHAR(60)) S FROM RDB$DATABASE
        UNION ALL SELECT 'Подоконник ПВХ 400', 1, 'ПД-400', 'подоконник', 2500, 400, 2, 'Подоконники и отливы',
                         'Подоконник ПВХ белый шириной до 400 мм.', NULL FROM RDB$DATABASE
        UNION ALL SELECT 'Отлив оцинкованный 150', 1, 'ОТ-150', 'отлив', 2500, 150, 3, 'Подоконники и отливы',
                         'Отлив из оцинкованной стали с полимерным покрытием.', NULL FROM RDB$DATABASE
        UNION ALL SELECT 'Откос ПВХ', 1, 'ОК-ПВХ', 'откос', 6000, 0, 4, 'Откосы и сетки',
                         'Откосы из сэндвич-панели ПВХ по верху и бокам окна.', 'Ширина окна' FROM RDB$DATABASE
        UNION ALL SELECT 'Москитная сетка', 5, 'МС', 'сетка', 7, 0, 5, 'Откосы и сетки',
                         'Рамочная москитная сетка на створку.', NULL FROM RDB$DATABASE
        UNION ALL SELECT 'Доставка', 2, 'ДОСТ', 'услуга', 0, 0, 6, 'Услуги',
                         'Доставка заказа по городу.', NULL FROM RDB$DATABASE) k,
       KOMLCAT f
  WHERE f.NAME = k.F;

/* Links: reinforcement in the frame, sash and impost; seals of the chosen
   colour in the frame's and sash's rebates (the sash has two) and under the
   beads; the fittings in the sash assembly. */
INSERT INTO LINKS (ID, G_PID, G_ID, CONFEXPR, PARAMS, ZTYPE)
  SELECT gen_id(LINKS_ID, 1), p.ID, c.ID, TRIM(l.E), TRIM(l.Q), 0
  FROM (SELECT 'ПВХ-70 Рама 66' P, 'Армирование рамы 1,5 мм' C, CAST(NULL AS VARCHAR(255)) E, '1' Q FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Створка 77', 'Армирование створки 1,5 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Импост 82', 'Армирование импоста 2 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Рама 58', 'Армирование рамы 1,5 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Створка 74', 'Армирование створки 1,5 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Импост 78', 'Армирование импоста 2 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Т-профиль 64', 'Армирование импоста 2 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Т-профиль 64', 'Армирование импоста 2 мм', NULL, '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Рама 66', 'Уплотнитель EPDM черный', '[УПЛОТНИТЕЛЬ]<>2', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Рама 66', 'Уплотнитель EPDM серый', '[УПЛОТНИТЕЛЬ]=2', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Створка 77', 'Уплотнитель EPDM черный', '[УПЛОТНИТЕЛЬ]<>2', '2' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70 Створка 77', 'Уплотнитель EPDM серый', '[УПЛОТНИТЕЛЬ]=2', '2' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Рама 58', 'Уплотнитель EPDM черный', '[УПЛОТНИТЕЛЬ]<>2', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Рама 58', 'Уплотнитель EPDM серый', '[УПЛОТНИТЕЛЬ]=2', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Створка 74', 'Уплотнитель EPDM черный', '[УПЛОТНИТЕЛЬ]<>2', '2' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60 Створка 74', 'Уплотнитель EPDM серый', '[УПЛОТНИТЕЛЬ]=2', '2' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Ручка оконная белая', '[КОДОТКРЫВАНИЯ]<>16', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Комплект поворотно-откидной до 1400',
                         '([КОДОТКРЫВАНИЯ]=9 ИЛИ [КОДОТКРЫВАНИЯ]=10) И [ВСТВОРКИ]<=1400', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Комплект поворотно-откидной до 2400',
                         '([КОДОТКРЫВАНИЯ]=9 ИЛИ [КОДОТКРЫВАНИЯ]=10) И [ВСТВОРКИ]>1400', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Комплект поворотный',
                         '[КОДОТКРЫВАНИЯ]=1 ИЛИ [КОДОТКРЫВАНИЯ]=2', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Комплект откидной', '[КОДОТКРЫВАНИЯ]=8', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Петля нижняя левая',
                         '[КОДОТКРЫВАНИЯ]=1 ИЛИ [КОДОТКРЫВАНИЯ]=9', '1' FROM RDB$DATABASE
        UNION ALL SELECT 'Стандарт_СтворкаВСборе', 'Петля нижняя правая',
                         '[КОДОТКРЫВАНИЯ]=2 ИЛИ [КОДОТКРЫВАНИЯ]=10', '1' FROM RDB$DATABASE) l,
       GOODS p, GOODS c
  WHERE p.MAT_NAME = l.P AND c.MAT_NAME = l.C;

/* The articles of each system (type codes: 0 frame, 1 impost, 202 sash,
   5 shtulp, 6 T-profile, the impost inside a sash, 4 bead in the frame, 3
   bead in the sash). A T-profile gives its half widths from its axis as
   PAR3 = W1, PAR4 = W5, PAR2 = W6; no sash lies on it. */
INSERT INTO ARTICULS (ID, ARTICUL, PARENTID, PARENTTIP, ORDERID, PAR1, PAR2, PAR3, PAR4, PAR5, PAR6, AXES_DIST, WR,
                      WA, TT, DTT, PTW, LOOKOUT, W1, W2, W5, W6, AST, OR1_ID, OR2_ID, PP1, PP2, PP3, PP4, PP5)
  SELECT gen_id(ARTICULS_ID, 1), TRIM(a.N), CAST(s.ID AS VARCHAR(20)), a.T, a.O, a.P1, a.P2, a.P3, a.P4, a.P5, 0, 0, a.WR,
         0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
  FROM (SELECT 'ПВХ-70' S, 'ПВХ-70 Рама 66' N, 0 T, 1 O, 66 P1, 0 P2, 48 P3, 58 P4, 66 P5, 66 WR FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', 'ПВХ-70 Импост 82', 1, 2, 82, 41, 23, 33, 41, 82 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', 'ПВХ-70 Створка 77', 202, 3, 77, 63, 77, 0, 0, 0 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', 'ПВХ-70 Штульп 64', 5, 4, 10, 0, 8, 0, 0, 0 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', 'ПВХ-70 Т-профиль 64', 6, 7, 64, 14, 32, 32, 1, 64 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Рама 58', 0, 1, 58, 0, 42, 50, 58, 58 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Импост 78', 1, 2, 78, 39, 23, 31, 39, 78 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Створка 74', 202, 3, 74, 58, 74, 0, 0, 0 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Штульп 64', 5, 4, 10, 0, 8, 0, 0, 0 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Т-профиль 64', 6, 7, 64, 14, 32, 32, 1, 64 FROM RDB$DATABASE) a,
       PROFSYS s
  WHERE s.PROFNAME = a.S;

INSERT INTO ARTICULS (ID, ARTICUL, PARENTID, PARENTTIP, ORDERID, PAR6, OR1_ID, OR2_ID)
  SELECT gen_id(ARTICULS_ID, 1), TRIM(a.N), CAST(s.ID AS VARCHAR(20)), a.T, a.O, 0, 0, 0
  FROM (SELECT 'ПВХ-70' S, 'ПВХ-70 Штапик рамы 32' N, 4 T, 5 O FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', 'ПВХ-70 Штапик створки 32', 3, 6 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Штапик рамы 24', 4, 5 FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', 'ПВХ-60 Штапик створки 24', 3, 6 FROM RDB$DATABASE) a,
       PROFSYS s
  WHERE s.PROFNAME = a.S;

/* The special profile the frames of a balcony block are divided by (its
   description "h" names it to the editor's frame divisions): 4 mm wide, in
   every system. */
INSERT INTO PRICL (ID, PID, NAME, W, OPISANIE, ZRES, NDEF, RGROUP, OR_ID, SORTID, PP1, PP2, PP3, PP4, PP5, HID)
  SELECT gen_id(PRICL_ID, 1), '0', g.MAT_NAME, 4, 'h', 0, 0, 0, g.ID, 1, 0, 0, 0, 0, 0, 0
  FROM GOODS g WHERE g.MAT_NAME = 'Соединительный профиль 4';

/* Glass units: the 70 mm system takes 32 mm units, the 60 mm system 24 mm
   ones; each is priced by its object. */
INSERT INTO PANETYPES (ID, PID, NAME, W, QS, OR_ID, HID, SORTID, NOPANE, DSC)
  SELECT gen_id(PANETYPES_ID, 1), CAST(s.ID AS VARCHAR(20)), TRIM(t.N), t.W, 1, g.ID, 0, t.O, 0, TRIM(t.D)
  FROM (SELECT 'ПВХ-70' S, '4-10-4-10-4' N, 32 W, 1 O, 'Двухкамерный' D FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', '4-10-4-10-4И', 32, 2, 'Двухкамерный энергосберегающий' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-70', '4-24-4', 32, 3, 'Однокамерный' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', '4-16-4', 24, 4, 'Однокамерный' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', '4-16-4И', 24, 5, 'Однокамерный энергосберегающий' FROM RDB$DATABASE
        UNION ALL SELECT 'ПВХ-60', '4-6-4-6-4', 24, 6, 'Двухкамерный' FROM RDB$DATABASE) t,
       PROFSYS s, GOODS g
  WHERE s.PROFNAME = t.S AND g.MAT_NAME = 'Стеклопакет ' || TRIM(t.N);

/* Cutting: profiles, glazing bars and reinforcement come in bars of 6 m;
   the saw takes 4 mm a cut from PVC and 3 mm from steel, and the first
   10 mm of a bar are trimmed off as uneven. They are cut in the batch
   window's optimisation profile 0 and counted by the real waste of an order
   (98: 99 would ask every order for its offcuts before it is printed).
   They declare their length, which an addition of offcut bars gives them. */
UPDATE GOODS g SET OPTL = 6000, OPTCW = 4, OPTX = 10, OPTNPS = '0,98', PARAMS = CAST('ДЛИНА' AS VARCHAR(5) CHARACTER SET WIN1251)
  WHERE g.PID = (SELECT c.ID FROM GOODCAT c WHERE c.NAME = 'Профили');
UPDATE GOODS g SET OPTL = 6000, OPTCW = 3, OPTX = 10, OPTNPS = '0,98', PARAMS = CAST('ДЛИНА' AS VARCHAR(5) CHARACTER SET WIN1251)
  WHERE g.PID = (SELECT c.ID FROM GOODCAT c WHERE c.NAME = 'Армирование');

/* The fittings turn and tilt a sash from 250 mm wide and 450 mm high, and
   glass units are made from 100 x 100 mm: a smaller sash or glass unit is
   refused with its sizes. */
UPDATE GOODS g SET
  MAT_RULE = CAST('[ШСТВОРКИ]>=250 И [ВСТВОРКИ]>=450' AS VARCHAR(255) CHARACTER SET WIN1251),
  MSG = CAST('Створка [ШСТВОРКИ] x [ВСТВОРКИ] мм меньше наименьшей для поворотно-откидной фурнитуры: 250 x 450 мм'
             AS VARCHAR(255) CHARACTER SET WIN1251)
  WHERE g.MAT_NAME STARTING WITH 'Комплект поворотно-откидной';
UPDATE GOODS g SET
  MAT_RULE = CAST('[ШИРИНА]>=100 И [ВЫСОТА]>=100' AS VARCHAR(255) CHARACTER SET WIN1251),
  MSG = CAST('Стеклопакет [ШИРИНА] x [ВЫСОТА] мм меньше наименьшего: 100 x 100 мм' AS VARCHAR(255) CHARACTER SET WIN1251)
  WHERE g.PID = (SELECT c.ID FROM GOODCAT c WHERE c.NAME = 'Стеклопакеты');

/* The list and purchase prices in roubles follow from the currency prices,
   the rates and the margins above, for the views that show one price. */
UPDATE GOODS g SET
  GOODP_I = COALESCE(g.PRICE_1, 0) * (SELECT F1 FROM USERCONFIG WHERE ID = 1601)
          + COALESCE(g.PRICE_2, 0) * (SELECT F1 FROM USERCONFIG WHERE ID = 1602)
          + COALESCE(g.PRICE_3, 0) * (SELECT F1 FROM USERCONFIG WHERE ID = 1603);
UPDATE GOODS g SET
  GOODP_O5 = g.GOODP_I * COALESCE((SELECT F1 FROM USERCONFIG
                                   WHERE ID = DECODE(g.PRICE_GROUP, 1, 1604, 2, 1607, 3, 1605, 4, 1608, 5, 1606, 6, 1609)), 1);

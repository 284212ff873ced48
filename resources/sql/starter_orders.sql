/* The starter orders database: what a new data folder's orders hold once its
   first session has made the orders' tables and the managers' list, so that
   a first order can be made out to someone: a private client who came by
   recommendation (order type 0, source 3 of the first session's lists) and
   a manager. Both are samples to be replaced. The payments' currencies are
   those of the catalogue's prices at its sample rates. */
INSERT INTO managers (ID, PID, NAME, CODE) VALUES (gen_id(managers_Id, 1), 0, 'Петров Сергей', 'ПС');
INSERT INTO CLIENTS (ID, PID, NAME, CITY, ADDR, TEL, EMAIL, CTYPEID, CFROMID)
  VALUES (gen_id(Clients_Id, 1), 0, 'Иванов Иван Иванович', 'Москва', 'ул. Садовая, д. 1, кв. 10',
          '+7 495 000-00-00', 'ivanov@example.ru', 0, 3);
INSERT INTO pcurrency (ID, PID, NAME, K) VALUES (gen_id(pcurrency_Id, 1), 0, 'руб.', 1);
INSERT INTO pcurrency (ID, PID, NAME, K) VALUES (gen_id(pcurrency_Id, 1), 0, 'USD', 90);
INSERT INTO pcurrency (ID, PID, NAME, K) VALUES (gen_id(pcurrency_Id, 1), 0, 'EURO', 100);

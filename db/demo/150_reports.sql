-- Reports of the report setup window: three groups beside the statistics of the base demo, each with the
-- reports of the engine kind it collects.
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (20, null, 'Действия', null, 2, null, null, null, null),
  (21, 20, 'Пересчитать рейтинги статей', 'TFunctionsEngine', 1, 'sp_APP_Reports', null, null, true),
  (22, 20, 'Сводка по рубрикам', 'TSQLEngine', 2,
   'SELECT BaseTypeName, COUNT(*) AS Quantity FROM vw_APP_InterfaceInstances GROUP BY BaseTypeName', null, null, false),
  (30, null, 'Выгрузки', null, 3, null, null, null, null),
  (31, 30, 'Статьи в текстовый файл', 'TTextEngine', 1, 'articles_list.xml', null, null, false),
  (32, 30, 'Статьи в MS Excel', 'TExcelEngine', 2, 'articles_excel.xml', null, null, false),
  (40, null, 'Документы', null, 4, null, null, null, null),
  (41, 40, 'Справка о публикации', 'TWordEngine', 1, 'publication.xml', null, null, true),
  (42, 40, 'Карточка статьи', 'TCrystalReportsEngine', 2, 'article.rpt', null, null, false);

select qv_sync_all_identities();

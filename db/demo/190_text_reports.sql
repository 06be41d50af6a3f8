-- Text exports of the group "Выгрузки": the articles with their authors into one file, and the articles
-- of each rubric into a file of its own (console code page) in a chosen folder.
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (190, 30, 'Выгрузка статей', 'TTextEngine', 3, 'articles_export.xml', null, null, false),
  (191, 30, 'Статьи по рубрикам (OEM)', 'TTextEngine', 4, 'articles_rubrics.xml', null, null, true);

select qv_sync_all_identities();

-- The reports of the group "Статистика" show their result: each is a Word report whose layout (report
-- files in db/demo/reports) is filled and opened in the desktop's word processor. "Статьи за период"
-- asks for its two dates in date editors. The summary of instances per base type moves from "Действия",
-- which keeps the procedures that do something, to "Статистика".
update APP_Reports set ReportEngine = 'TWordEngine', ReportFile = 'articles_by_state.xml', Confirm = false
where IdReport = 2;
update APP_Reports set ReportEngine = 'TWordEngine', ReportFile = 'articles_of_period.xml', Confirm = false
where IdReport = 3;
update APP_Reports set IdParent = 1, Ordinal = 3, ReportName = 'Сводка по типам', ReportEngine = 'TWordEngine',
                       ReportFile = 'types_summary.xml', Confirm = false
where IdReport = 22;

-- The related attributes of each card's base type and whether the card shows them: a standard card
-- (no designed layout) shows every related attribute; a designed one those whose alias its layout names
-- in a line "AttribAlias = '<alias>'" (compared without regard to case).
create or replace view vw_APP_DAInForms as
select c.IdInstanceCard, d.IdDerivedAttrib, d.DerivedAttribName, d.IdBaseTypeDerived,
       case when coalesce(btrim(c.CardControls), '') = '' then 1
            when exists (select 1 from regexp_split_to_table(c.CardControls, E'\n') l
                         where lower(btrim(l, E' \t\r')) =
                               lower('AttribAlias = ''' || replace(d.DerivedAttribAlias, '''', '''''') || ''''))
            then 1 else 0 end as IsInForm
from APP_InstanceCards c
join MD_DerivedAttribs d on d.IdBaseType = c.IdBaseType
where c.IdBaseType in (select qv_visible_base_types());

-- Adds (0), changes (1) or removes (2) the browse-root base type of a related attribute on a card. An
-- added row must be new and its attribute one of the card's base type. Refused while another login holds
-- the card's base type checked out.
create or replace function sp_APP_BTforDABrowse(
  IdInstanceCard integer,
  IdDerivedAttrib integer,
  IdBaseTypeRoot integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_BTforDABrowse', 'изменять просмотр связей в карточках');
  perform qv_check_action(sp_app_btfordabrowse.Action);
  -- The browse roots belong to the card of a base type: changed, as the card itself, only while no other
  -- login holds the type checked out.
  perform qv_basetype_require_unheld(
    (select c.IdBaseType from APP_InstanceCards c where c.IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard));
  if sp_app_btfordabrowse.Action = 0 then
    if not exists (select 1 from APP_InstanceCards c join MD_DerivedAttribs d on d.IdBaseType = c.IdBaseType
                   where c.IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard
                     and d.IdDerivedAttrib = sp_app_btfordabrowse.IdDerivedAttrib) then
      raise exception 'Связанный атрибут % не принадлежит базовому типу карточки %.',
        sp_app_btfordabrowse.IdDerivedAttrib, sp_app_btfordabrowse.IdInstanceCard;
    end if;
    if exists (select 1 from APP_BTforDABrowse b
               where b.IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard
                 and b.IdDerivedAttrib = sp_app_btfordabrowse.IdDerivedAttrib) then
      raise exception 'Для этого связанного атрибута базовый тип просмотра уже задан.';
    end if;
    insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot)
    values (sp_app_btfordabrowse.IdInstanceCard, sp_app_btfordabrowse.IdDerivedAttrib, sp_app_btfordabrowse.IdBaseTypeRoot);
  elsif sp_app_btfordabrowse.Action = 1 then
    update APP_BTforDABrowse set IdBaseTypeRoot = sp_app_btfordabrowse.IdBaseTypeRoot
    where IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard and IdDerivedAttrib = sp_app_btfordabrowse.IdDerivedAttrib;
  else
    delete from APP_BTforDABrowse
    where IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard and IdDerivedAttrib = sp_app_btfordabrowse.IdDerivedAttrib;
  end if;
  return_value := 0;
end
$$;

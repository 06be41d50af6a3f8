#!/usr/bin/env python3
"""A small forum and conference server for the tests, on 127.0.0.1 only, standard library only.

Usage: forum_server.py [--port N] [--demo] LOGDIR [USER PASSWORD]
Prints its port on the first line (a free one unless --port gives it). --demo starts with the demo's forum
(categories, sections, topics and messages, users and their vocabularies, a conference, rows awaiting
moderation, a user change, static pages). Every POST is kept as LOGDIR/reqN.headers, and its body as LOGDIR/reqN.body when it was
accepted.
With USER and PASSWORD a request without that Basic credential is answered 401.
Lists live in memory. Besides the forum methods:
  test.setFault(method, code, text)  the next call of method answers that fault
  test.seed(kind, [struct, ...])     replaces a list (kind: categories, sections, topics, ...)
  test.dump(kind)                    the list as it stands
  test.rawNext(method, xml)          the next call of method answers that text as it stands
  test.delayNext(method, seconds)    the next call of method answers after that pause
Empty typed values (<int></int>, <double></double>, ...) are accepted and read as None."""
import base64, os, sys, threading, time
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCServer, SimpleXMLRPCRequestHandler

# The client sends an empty element of the member's type for a Null; read it as None.
U = xmlrpc.client.Unmarshaller
def _lenient(orig):
    def end(self, data):
        if data.strip() == '':
            self.append(None)
            self._value = 0
            return
        return orig(self, data)
    return end
for _tag in ('int', 'i4', 'i8', 'double', 'boolean', 'dateTime.iso8601'):
    U.dispatch[_tag] = _lenient(U.dispatch[_tag])

args = sys.argv[1:]
port = 0
demo = False
while args and args[0].startswith('--'):
    flag = args.pop(0)
    if flag == '--port':
        port = int(args.pop(0))
    elif flag == '--demo':
        demo = True
    else:
        sys.exit('unknown option ' + flag)
logdir = args[0]
credential = None
if len(args) > 2:
    credential = 'Basic ' + base64.b64encode(('%s:%s' % (args[1], args[2])).encode()).decode()

lock = threading.Lock()
lists = {k: [] for k in ('categories', 'sections', 'topics', 'messages', 'users', 'conferences',
                         'questions', 'userchanges', 'staticpages', 'scopes', 'regions', 'statuses')}
next_id = [1000]
faults = {}
raw = {}
delays = {}
count = [0]

def new_id():
    next_id[0] += 1
    return next_id[0]

def lister(kind, parent_member=None):
    def f(*args):
        rows = lists[kind]
        args = list(args)
        if parent_member is not None and args:
            parent = args.pop(0)
            rows = [r for r in rows if r.get(parent_member) == parent]
        if len(args) == 2:
            first, n = args
            rows = rows[first - 1:first - 1 + n]
        return rows
    return f

def counter(kind, parent_member=None):
    def f(*args):
        return len(lister(kind, parent_member)(*args[:1]))
    return f

def adder(kind):
    def f(values):
        row = dict(values)
        row['id'] = new_id()
        lists[kind].append(row)
        return row['id']
    return f

def updater(kind):
    def f(id_, values):
        for r in lists[kind]:
            if r['id'] == id_:
                r.update(values)
                return True
        raise xmlrpc.client.Fault(404, 'no row %s' % id_)
    return f

def deleter(kind):
    def f(id_):
        before = len(lists[kind])
        lists[kind][:] = [r for r in lists[kind] if r['id'] != id_]
        if len(lists[kind]) == before:
            raise xmlrpc.client.Fault(404, 'no row %s' % id_)
        return True
    return f

methods = {}
def crud(kind, names, parent_member=None):
    lst, add, upd, dele, cnt = names
    methods[lst] = lister(kind, parent_member)
    if add: methods[add] = adder(kind)
    if upd: methods[upd] = updater(kind)
    if dele: methods[dele] = deleter(kind)
    if cnt: methods[cnt] = counter(kind, parent_member)

crud('categories', ('listCategories', 'addCategory', 'updateCategory', 'deleteCategory', None))
crud('sections', ('listSections', 'addSection', 'updateSection', 'deleteSection', None), 'category')
crud('topics', ('listTopics', 'forum.addTopic', 'updateTopic', 'deleteTopic', 'countTopics'), 'section')
crud('messages', ('listMessages', 'forum.addMessage', 'updateMessage', 'deleteMessage', 'countMessages'), 'topic')
crud('users', ('listUsers', 'addUser', 'updateUser', 'deleteUser', 'countUsers'))
crud('conferences', ('conference.listConferences', 'conference.addConference', 'conference.updateConference',
                     'conference.deleteConference', None))
crud('questions', ('conference.listQuestions', 'conference.addQuestion', 'conference.updateQuestion',
                   'conference.deleteQuestion', 'conference.countQuestions'), 'conference')
crud('userchanges', ('listUserChanges', None, 'confirmUserChange', 'rejectUserChange', None))
crud('staticpages', ('forum.listStaticPages', None, 'updateStaticPage', None, None))
crud('scopes', ('listActivityScopes', 'addActivityScope', 'updateActivityScope', 'deleteActivityScope', None))
crud('regions', ('listRegions', 'addRegion', 'updateRegion', 'deleteRegion', None))
crud('statuses', ('listSocialStatuses', 'addSocialStatus', 'updateSocialStatus', 'deleteSocialStatus', None))

# The moderation queues are the unpublished rows of their lists; there a topic's section and a message's
# topic come as structs with their titles.
def ref(kind, value):
    if not isinstance(value, int):
        return value
    row = next((r for r in lists[kind] if r['id'] == value), {'id': value})
    out = {'id': value, 'title': row.get('title', '')}
    if kind == 'topics':
        out['section'] = ref('sections', row.get('section'))
    return out
def unpublished(kind):
    def f(*args):
        rows = [dict(r) for r in lists[kind] if not r.get('published')]
        for r in rows:
            if kind == 'topics' and 'section' in r:
                r['section'] = ref('sections', r['section'])
            if kind == 'messages' and 'topic' in r:
                r['topic'] = ref('topics', r['topic'])
        return rows
    return f
methods['forum.listTopicsToModerate'] = unpublished('topics')
methods['forum.listMessagesToModerate'] = unpublished('messages')
methods['conference.listQuestionsToModerate'] = unpublished('questions')

# The order of categories and sections: the ids given first, in their order, the rest after them.
def orderer(kind):
    def f(ids):
        known = {r['id']: r for r in lists[kind]}
        missing = [i for i in ids if i not in known]
        if missing:
            raise xmlrpc.client.Fault(404, 'no row %s' % missing[0])
        lists[kind][:] = [known[i] for i in ids] + [r for r in lists[kind] if r['id'] not in ids]
        return True
    return f
methods['forum.setCategoriesOrder'] = orderer('categories')
methods['forum.setSectionsOrder'] = orderer('sections')

def set_fault(method, code, text):
    faults[method] = (code, text)
    return True
def seed(kind, rows):
    lists[kind][:] = rows
    return True
def dump(kind):
    return lists[kind]
def raw_next(method, text):
    raw[method] = text
    return True
def delay_next(method, seconds):
    delays[method] = seconds
    return True
methods.update({'test.setFault': set_fault, 'test.seed': seed, 'test.dump': dump, 'test.rawNext': raw_next,
                'test.delayNext': delay_next})

class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = ('/xmlrpc',)

    def log_message(self, *args):
        pass

    def do_POST(self):
        with lock:
            count[0] += 1
            with open(os.path.join(logdir, 'req%d.headers' % count[0]), 'w') as f:
                for k, v in self.headers.items():
                    f.write('%s: %s\n' % (k, v))
        if credential is not None and self.headers.get('Authorization') != credential:
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="forum"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        return super().do_POST()

    def decode_request_content(self, data):
        data = super().decode_request_content(data)
        if data is None:
            return None
        with lock:
            with open(os.path.join(logdir, 'req%d.body' % count[0]), 'wb') as f:
                f.write(data)
        return data

class Server(SimpleXMLRPCServer):
    def _marshaled_dispatch(self, data, dispatch_method=None, path=None):
        params, method = xmlrpc.client.loads(data, use_builtin_types=False)
        with lock:
            pause = delays.pop(method, 0)
        if pause:
            time.sleep(pause)
        with lock:
            if method in raw:
                return raw.pop(method).encode('utf-8')
            if method in faults:
                code, text = faults.pop(method)
                return xmlrpc.client.dumps(xmlrpc.client.Fault(code, text), methodresponse=True,
                                           allow_none=True).encode('utf-8')
            try:
                fn = methods.get(method)
                if fn is None:
                    raise xmlrpc.client.Fault(1, 'method "%s" is not supported' % method)
                result = fn(*params)
                answer = xmlrpc.client.dumps((result,), methodresponse=True, allow_none=True)
            except xmlrpc.client.Fault as fault:
                answer = xmlrpc.client.dumps(fault, methodresponse=True, allow_none=True)
            except Exception as e:
                answer = xmlrpc.client.dumps(xmlrpc.client.Fault(2, '%s: %s' % (type(e).__name__, e)),
                                             methodresponse=True, allow_none=True)
        return answer.encode('utf-8')

def demo_content():
    """The demo's forum: what the moderation components of the demo card show."""
    when = lambda d, h=10, m=0: xmlrpc.client.DateTime('2026%s T%02d:%02d:00'.replace(' ', '') % (d, h, m))
    lists['scopes'][:] = [{'id': 1, 'title': 'Наука'}, {'id': 2, 'title': 'Образование'}, {'id': 3, 'title': 'Торговля'}]
    lists['regions'][:] = [{'id': 1, 'title': 'Москва'}, {'id': 2, 'title': 'Санкт-Петербург'}, {'id': 3, 'title': 'Тверь'}]
    lists['statuses'][:] = [{'id': 1, 'title': 'Студент'}, {'id': 2, 'title': 'Служащий'}, {'id': 3, 'title': 'Пенсионер'}]
    def user(i, last, first, second, email, region, scope, status, reg, banned=False):
        return {'id': i, 'last_name': last, 'first_name': first, 'second_name': second, 'email': email,
                'region': {'id': region}, 'activity_scope': {'id': scope}, 'social_status': {'id': status},
                'address': '', 'registered': True, 'work_place': '', 'position': '', 'bith_date': '',
                'reg_date': when(reg), 'banned': banned}
    lists['users'][:] = [user(1, 'Ильина', 'Анна', 'Петровна', 'ilina@example.org', 1, 1, 2, '0112'),
                         user(2, 'Зуев', 'Олег', 'Ильич', 'zuev@example.org', 2, 2, 1, '0203'),
                         user(3, 'Кравец', 'Мария', 'Андреевна', 'kravets@example.org', 3, 3, 3, '0315', True)]
    lists['userchanges'][:] = [dict(user(2, 'Зуев', 'Олег', 'Ильич', 'oleg.zuev@example.org', 1, 2, 2, '0203'))]
    lists['categories'][:] = [{'id': 1, 'title': 'Общие вопросы', 'icon_url': ''},
                              {'id': 2, 'title': 'Техника', 'icon_url': ''}]
    lists['sections'][:] = [{'id': 11, 'category': 1, 'title': 'Новости сайта', 'archived': False, 'lead': 'Что у нас нового'},
                            {'id': 12, 'category': 1, 'title': 'Знакомства', 'archived': False, 'lead': 'Расскажите о себе'},
                            {'id': 21, 'category': 2, 'title': 'Компьютеры', 'archived': False, 'lead': 'Железо и программы'},
                            {'id': 22, 'category': 2, 'title': 'Старый раздел', 'archived': True, 'lead': ''}]
    def topic(i, sec, title, user_id, published, d):
        return {'id': i, 'section': sec, 'date': when(d), 'title': title, 'lead': '', 'body': title + '.',
                'published': published, 'user': user_id}
    lists['topics'][:] = [topic(101, 11, 'Открытие форума', 1, True, '0401'),
                          topic(102, 11, 'Правила', 1, True, '0402'),
                          topic(103, 21, 'Какой ноутбук выбрать?', 2, True, '0410'),
                          topic(104, 12, 'Всем привет', 3, False, '0412')]
    lists['messages'][:] = [{'id': 1001, 'topic': 101, 'user': 2, 'date': when('0401', 12), 'body': 'Поздравляю с открытием!', 'published': True},
                            {'id': 1002, 'topic': 103, 'user': 1, 'date': when('0411', 9), 'body': 'Смотрите на вес и батарею.', 'published': True},
                            {'id': 1003, 'topic': 103, 'user': 3, 'date': when('0411', 18), 'body': 'Купите два!', 'published': False}]
    lists['conferences'][:] = [{'id': 1, 'title': 'Весенняя конференция', 'body': 'Вопросы гостю', 'published': True,
                                'closed': False, 'close_date': when('0530'), 'mnemo': 'spring'}]
    lists['questions'][:] = [{'id': 201, 'conference': 1, 'title': 'О планах', 'name': 'Что дальше?', 'email': 'a@example.org',
                              'body': 'Какие планы на осень?', 'published': True, 'votes': 5, 'votes_correction': -2},
                             {'id': 202, 'conference': 1, 'title': 'О сайте', 'name': 'Будет ли приложение?',
                              'email': 'b@example.org', 'body': 'Для телефона.', 'published': False, 'votes': 1,
                              'votes_correction': 0}]
    lists['staticpages'][:] = [{'id': 'about', 'title': 'О нас', 'body': 'Форум читателей.'},
                               {'id': 'rules', 'title': 'Правила', 'body': 'Будьте вежливы.'}]

if demo:
    demo_content()

server = Server(('127.0.0.1', port), requestHandler=Handler, logRequests=False, allow_none=True)
print(server.server_address[1], flush=True)
server.serve_forever()

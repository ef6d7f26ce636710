// The study's client under node: its result sender and session client, against a scripted server: a result
// is kept until a 200 and then dropped, retried with doubling waits or the server's Retry-After,
// at once when the network is back, and again on a later visit; a refusal for good is not retried.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { ClockReporter, reportEveryMs, sha256Hex } from '../../../web/game/study/ClockReporter';
import { MemoryPendingResults, type PendingResult } from '../../../web/game/study/PendingResults';
import { backoffMs, type Delivery, ResultSender } from '../../../web/game/study/ResultSender';
import { studyLinkAt } from '../../../web/game/study/StudyLink';
import { completionUrlOf, retryAfterMs, seedHexOf, SessionClient } from '../../../web/game/study/SessionClient';

type Answer = 'offline' | { status: number; body?: unknown; retryAfter?: string };

/** A server that answers each POST with the next scripted answer, and counts what it was sent. */
function scriptedFetch(answers: Answer[]) {
  const sent: string[] = [];
  const fetch = async (_url: string, init: RequestInit): Promise<Response> => {
    sent.push(String(init.body));
    const answer = answers.shift();
    if (answer === undefined) throw new Error('no more answers scripted');
    if (answer === 'offline') throw new TypeError('Failed to fetch');
    const headers = new Headers({ 'Content-Type': 'application/json' });
    if (answer.retryAfter !== undefined) headers.set('Retry-After', answer.retryAfter);
    return new Response(answer.body === undefined ? '' : JSON.stringify(answer.body), { status: answer.status, headers });
  };
  return { fetch, sent };
}

/** Timers the test runs by hand: the waits asked for, in order. */
class HandScheduler {
  readonly waits: number[] = [];
  private next = new Map<number, () => void>();
  private id = 0;
  setTimeout(run: () => void, ms: number): unknown {
    this.waits.push(ms);
    this.next.set(++this.id, run);
    return this.id;
  }
  clearTimeout(handle: unknown): void {
    this.next.delete(handle as number);
  }
  get pending(): number {
    return this.next.size;
  }
  runAll(): void {
    const runs = [...this.next.values()];
    this.next.clear();
    for (const run of runs) run();
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
async function until(condition: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 5000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error('never: ' + what);
    await settle();
  }
}

const result = (session: string): PendingResult => ({
  session, link: 'L'.repeat(24), body: JSON.stringify({ session, log: {} }), unsignedCode: 'UNSIGNED-' + session, completionUrl: null, savedAt: 1,
});
const verified = { status: 200, body: { verdict: 'verified', flags: [], code: 'SIGNED' } };

function sender(answers: Answer[], store = new MemoryPendingResults()) {
  const server = scriptedFetch(answers);
  const scheduler = new HandScheduler();
  const sending = new ResultSender(new SessionClient(server.fetch), store, scheduler);
  const deliveries: Delivery[] = [];
  sending.onDelivery((_result, delivery) => deliveries.push(delivery));
  return { sending, server, scheduler, store, deliveries };
}

// Offline, a full disk with Retry-After, a fault, then a 200: kept until the 200, the waits as told.
{
  const { sending, server, scheduler, store, deliveries } = sender(['offline', { status: 503, retryAfter: '7' }, { status: 500 }, verified]);
  await sending.add(result('a'));
  await until(() => scheduler.pending === 1, 'the first retry is set');
  assert.deepEqual(deliveries, [{ kind: 'waiting' }], 'one waiting note, however many retries');
  assert.equal((await store.all()).length, 1, 'kept while unacknowledged');
  for (let retry = 0; retry < 3; ++retry) {
    scheduler.runAll();
    await until(() => scheduler.pending === 1 || deliveries.length === 2, 'the next attempt');
  }
  assert.deepEqual(scheduler.waits, [backoffMs(1), 7000, backoffMs(3)], 'doubling waits, Retry-After in its place');
  assert.deepEqual(deliveries.at(-1), { kind: 'acknowledged', verdict: 'verified', code: 'SIGNED' });
  assert.equal(server.sent.length, 4);
  assert.ok(server.sent.every((body) => body === result('a').body), 'the same body every time');
  assert.deepEqual(await store.all(), [], 'dropped once acknowledged');
  assert.equal(sending.waiting, 0);
}

// The network back: a waiting result is sent at once, not at its backoff's end.
{
  const { sending, scheduler, deliveries } = sender(['offline', verified]);
  await sending.add(result('b'));
  await until(() => scheduler.pending === 1, 'the retry is set');
  sending.retryNow();
  await until(() => deliveries.length === 2, 'sent at once');
  assert.equal(scheduler.pending, 0, 'the backoff is cancelled');
}

// A later visit: what an earlier one left in the store is sent, and a 404 (the session unknown) is
// a refusal for good: no retry, dropped, the player told.
{
  const store = new MemoryPendingResults();
  await store.put(result('c'));
  await store.put({ ...result('d'), savedAt: 2 });
  const { sending, server, scheduler, deliveries } = sender([verified, { status: 404, body: { error: 'unknown-session' } }], store);
  assert.deepEqual((await sending.resume()).map((r) => r.session), ['c', 'd']);
  await until(() => deliveries.length === 2, 'both answered');
  assert.deepEqual(deliveries.map((d) => d.kind).sort(), ['acknowledged', 'rejected']);
  assert.equal(scheduler.pending, 0);
  assert.equal(server.sent.length, 2);
  assert.deepEqual(await store.all(), []);
}

// The waits grow to a minute and stay there.
assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 20].map(backoffMs), [1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000]);

// What comes from the server is checked before the page uses it.
for (const [seed, hex] of [['0', '0000000000000000'], ['18446744073709551615', 'ffffffffffffffff'], ['18446744073709551616', null],
  ['-1', null], ['0x10', null], [12, null], ['1'.repeat(21), null]] as const)
  assert.equal(seedHexOf(seed), hex, 'the seed ' + seed);
for (const [url, taken] of [['https://app.prolific.com/submissions/complete?cc=C1', true], ['http://127.0.0.1/done', true],
  ['javascript:alert(1)', false], ['data:text/html,x', false], ['', false], ['not a url', false]] as const)
  assert.equal(completionUrlOf(url) !== null, taken, 'the completion link ' + url);
assert.equal(retryAfterMs('30'), 30_000);
assert.equal(retryAfterMs('Wed, 21 Oct 2015 07:28:00 GMT', Date.parse('Wed, 21 Oct 2015 07:27:00 GMT')), 60_000);
assert.equal(retryAfterMs('999999'), 600_000, 'a Retry-After beyond reason is capped');
assert.equal(retryAfterMs('soon'), null);

// Opening a session: the seed in the binding's form, the server's Russian message for a used link,
// no network and a server's fault told apart.
{
  const link = { token: 'T'.repeat(24), participant: { pid: 'p1' } };
  const { fetch, sent } = scriptedFetch([
    { status: 200, body: { session: 's1', seed: '255', completionUrl: '' } },
    { status: 410, body: { refusal: 'link-used-up', message: 'Эта ссылка уже использована.' } },
    'offline',
    { status: 500, body: { error: 'internal' } },
    { status: 200, body: { session: 's2', seed: 'ff' } },
  ]);
  const client = new SessionClient(fetch);
  assert.deepEqual(await client.open(link), { kind: 'opened', session: 's1', seedHex: '00000000000000ff', completionUrl: null });
  assert.deepEqual(JSON.parse(sent[0]), { link: link.token, pid: 'p1' });
  assert.deepEqual(await client.open(link), { kind: 'refused', message: 'Эта ссылка уже использована.' });
  assert.deepEqual(await client.open(link), { kind: 'unreachable' });
  assert.deepEqual(await client.open(link), { kind: 'fault' });
  assert.deepEqual(await client.open(link), { kind: 'fault' }, 'a seed that is no number');
}
// The study link in the page's address: only the server's own form; ids from the query, none too long.
{
  const token = 'aB3_-'.repeat(5);
  const cases: [string, string, ReturnType<typeof studyLinkAt>][] = [
    ['/play/' + token, '?pid=P7&PROLIFIC_PID=X&STUDY_ID=S&SESSION_ID=Q&other=1',
      { token, participant: { pid: 'P7', PROLIFIC_PID: 'X', STUDY_ID: 'S', SESSION_ID: 'Q' } }],
    ['/play/' + token + '/', '?pid=' + 'x'.repeat(257) + '&STUDY_ID=', { token, participant: {} }],
    ['/', '', null],
    ['/index.html', '?pid=P7', null],
    ['/play/short', '', null],
    ['/play/' + token + '/index.html', '', null],
    ['/play/' + token.replace('_', '%'), '', null],
  ];
  for (const [pathname, search, expected] of cases) assert.deepEqual(studyLinkAt({ pathname, search }), expected, pathname + search);
}
// Clock reports during play: every few seconds where the log stands, numbered, with the SHA-256 of
// its events so far (Web Crypto's, the same as OpenSSL's and node's own); a report lost on the way
// is gone, never thrown into the game, and the next goes on; a closed session ends the reports.
{
  const { fetch, sent } = scriptedFetch(['offline', { status: 500 }, { status: 200, body: { filed: true } }, { status: 409 }]);
  const scheduler = new HandScheduler();
  const reporter = new ClockReporter(new SessionClient(fetch), scheduler);
  let events = 0;
  const game = { clockCheckpoint: () => ({ ms: 1000.25 + events * 100, events: ++events, text: '[0,"formLoad",0,' + events + ']' }) };
  reporter.start('s9', game);
  assert.deepEqual(scheduler.waits, [reportEveryMs], 'the first report after a few seconds');
  for (let report = 0; report < 4; ++report) {
    scheduler.runAll();
    await until(() => sent.length === report + 1, 'report ' + report);
    await settle();
  }
  assert.deepEqual(sent.map((body) => JSON.parse(body)), [1, 2, 3, 4].map((count, number) => ({
    session: 's9', number, logMs: 1000.25 + (count - 1) * 100, events: count,
    digest: createHash('sha256').update('[0,"formLoad",0,' + count + ']').digest('hex'),
  })));
  await until(() => scheduler.pending === 0, 'no report after the session closed');
  assert.equal(await sha256Hex(''), 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855');
}
// A report still on its way when the next is due lets that one go; stop() ends them; a game whose
// log cannot be read ends them without a fault.
{
  let answer: (response: Response) => void = () => {};
  const sent: string[] = [];
  const fetch = (_url: string, init: RequestInit) => {
    sent.push(String(init.body));
    return new Promise<Response>((resolve) => { answer = resolve; });
  };
  const scheduler = new HandScheduler();
  const reporter = new ClockReporter(new SessionClient(fetch), scheduler);
  reporter.start('s10', { clockCheckpoint: () => ({ ms: 5, events: 1, text: 'x' }) });
  scheduler.runAll();
  await until(() => sent.length === 1, 'the first report');
  scheduler.runAll();
  await settle();
  assert.equal(sent.length, 1, 'no second report while the first is on its way');
  answer(new Response('{}', { status: 200 }));
  await settle();
  reporter.stop();
  assert.equal(scheduler.pending, 0);
  const broken = new ClockReporter(new SessionClient(fetch), scheduler);
  broken.start('s11', { clockCheckpoint: () => { throw new Error('disposed'); } });
  scheduler.runAll();
  await until(() => scheduler.pending === 0, 'no more reports from a game with no log');
}
console.log('study client: ok');

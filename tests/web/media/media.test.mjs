// The page's media players in a headless browser (chromium, firefox or webkit), on a test page of their
// own under the game page's content security policy: every play and stop reaches Web Audio in
// order; rendered offline, a sound starts whole, a new sound replaces the old from its first
// sample and the heartbeat loops with no gap, at -6 dB; a missing, cut or truncated sound and a
// page with no audio context are silent with one warning each; the intro's end, a missing, a
// truncated and a stalled intro each end the intro once, and a stopped intro never ends it; in
// each, the five sounds are fetched only once the intro is under way.
// See issue 24.
//
//   node media.test.mjs chromium|firefox|webkit     (Firefox and WebKit need a sound server: with-private-sound-server)
//   PULSE_SERVER=unix:/nowhere node media.test.mjs firefox no-sound-server
// The second form checks only what Firefox does with no sound server at all: its context never
// starts, and the game plays silently with one warning.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { engineArgument, fromBase64, launch, makePageFolder, openTestPage, referenceSamples, root, serve, soundFiles } from './harness.mjs';

const browserName = engineArgument(process.argv[2], 'node media.test.mjs ENGINE [no-sound-server]');
const withoutSoundServer = process.argv[3] === 'no-sound-server';

const folder = await makePageFolder();
// The desktop's level (-600 hundredths of a decibel) and intro limits, as the module gives them.
const gain = folder.levels.playerGain;
const { introStallLimitMs: stallLimitMs, introOverrunLimitMs: overrunLimitMs } = folder.levels;
// Long enough after an intro's end for any second end, from the element or from the watchdog.
const watchAfterEndMs = Math.max(stallLimitMs, overrunLimitMs) + 1000;
const reference = Object.fromEntries(soundFiles.map((name) => [name, referenceSamples(join(root, 'assets/media', name))]));
const nameOfLength = new Map(soundFiles.map((name) => [reference[name].length, name]));
// A source's sound by its length: the game's five sounds are all of different lengths.
const nameFor = (frames) => nameOfLength.get(frames) ?? `a sound of ${frames} frames (no game sound is that long)`;

// BRINDOVA_MEDIA_ONLY=REGEX runs only the checks whose names match; without a sound server only
// the check made for it runs, and only then.
const only = withoutSoundServer ? /^with no sound output/
  : process.env.BRINDOVA_MEDIA_ONLY ? new RegExp(process.env.BRINDOVA_MEDIA_ONLY) : null;
function check(name, body) {
  const skip = (only !== null && !only.test(name)) || (!withoutSoundServer && /^with no sound output/.test(name));
  return test(name, { skip }, body);
}

// The largest difference between `rendered` from `from` on and `expected(i)` for i < length.
function largestDifference(rendered, from, length, expected) {
  let largest = 0;
  let where = -1;
  for (let i = 0; i < length; ++i) {
    const difference = Math.abs(rendered[from + i] - expected(i));
    if (difference > largest) {
      largest = difference;
      where = from + i;
    }
  }
  return { largest, where };
}

// Close to the desktop's decoding at this lag and clearly not at one sample either side: a sound
// starts on its first sample, neither a sample early nor late.
const tolerance = 2e-4;
function assertSoundAt(rendered, from, name, { passes = 1, label = name } = {}) {
  const sound = reference[name];
  const length = sound.length * passes;
  const at = (lag) => largestDifference(rendered, from + 1 + lag, length - 2, (i) => gain * sound[(i + 1) % sound.length]);
  const here = largestDifference(rendered, from, length, (i) => gain * sound[i % sound.length]);
  assert.ok(here.largest < tolerance, `${label}: differs from the decoded file by ${here.largest.toFixed(5)} at frame ${here.where}`);
  if (process.env.BRINDOVA_SHOW_LAGS)
    console.log(label, here.largest, at(-1).largest, at(0).largest, at(1).largest);
  for (const lag of [-1, 1])
    assert.ok(at(lag).largest > Math.max(10 * here.largest, 1e-4), `${label}: as close one frame off (${lag}): the check cannot tell where it starts`);
}

function assertSilent(rendered, from, to, label) {
  const { largest, where } = largestDifference(rendered, from, to - from, () => 0);
  assert.ok(largest === 0, `${label}: sound at frame ${where} (${largest})`);
}

const server = await serve(folder.dir);
const browser = await launch(browserName);
try {
  const fresh = async () => openTestPage(browser, server.origin);
  const waitFor = (page, fn, arg, timeout = 30_000) => page.waitForFunction(fn, { timeout, polling: 20 }, arg);

  await check('every play and stop reaches Web Audio in order, a sound asked for before it is decoded plays whole when it is', async () => {
    const { page, errors } = await fresh();
    await page.evaluate(() => {
      window.mediaTest.make({});
      // The start screen's click: the sounds are asked for in the same moment, long before they are decoded.
      window.mediaTest.unlockOnClick();
      document.getElementById('unlock').addEventListener('click', () => window.mediaTest.run([
        ['openAndPlay', 'mp', 'start.mp3'],
        ['openAndPlay', 'mp2', 'heart.mp3'],
        ['openAndPlay', 'mp2', 'correct.mp3'], // replaced before it could start: never heard
        ['openAndPlay', 'mp2', 'heart.mp3'],
        ['setRepeatCount', 'mp2', 0],
      ]));
    });
    await page.click('#unlock');
    await page.evaluate(() => window.mediaTest.decoded());
    await waitFor(page, () => window.mediaTest.calls().filter((c) => c.op === 'start').length >= 2);
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'incorrect.mp3']]));
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'correct.mp3']]));
    // Game over: the time-out sound, then the heartbeat stopped; the intro's end releases nothing here.
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'timeout.mp3'], ['stop', 'mp2', undefined]]));
    await page.evaluate(() => window.mediaTest.run([['setFileName', 'mp', '']]));
    const calls = await page.evaluate(() => window.mediaTest.calls());
    const lines = calls.map((c) => `${c.op} ${nameFor(c.frames)}${c.op === 'stop' ? '' : ` loop=${c.loop}`}`);
    const shown = lines.join('\n');
    // start.mp3 and heart.mp3 are decoded side by side: either may start first.
    assert.deepEqual(lines.slice(0, 4).sort(), [
      'loop heart.mp3 loop=true', 'loop start.mp3 loop=false', 'start heart.mp3 loop=true', 'start start.mp3 loop=false',
    ], shown);
    assert.ok(lines.indexOf('loop start.mp3 loop=false') < lines.indexOf('start start.mp3 loop=false'), shown);
    assert.ok(lines.indexOf('loop heart.mp3 loop=true') < lines.indexOf('start heart.mp3 loop=true'), shown);
    assert.deepEqual(lines.slice(4), [
      'stop start.mp3',
      'loop incorrect.mp3 loop=false',
      'start incorrect.mp3 loop=false',
      'stop incorrect.mp3',
      'loop correct.mp3 loop=false',
      'start correct.mp3 loop=false',
      'stop correct.mp3',
      'loop timeout.mp3 loop=false',
      'start timeout.mp3 loop=false',
      'stop heart.mp3',
      'stop timeout.mp3',
    ], shown);
    // Each stop is of the sound that was playing on that voice, not of another source of the same sound.
    const heart = calls.find((c) => c.op === 'start' && nameFor(c.frames) === 'heart.mp3').source;
    assert.equal(calls[13].source, heart, shown);
    // A new sound, decoded already, replaces the old one within the same call: the old stops as the
    // new one starts (where on the samples: the rendered checks below).
    for (const [stopped, started] of [[4, 6], [7, 9], [10, 12]])
      assert.ok(calls[stopped].run > 0 && calls[stopped].run === calls[started].run, `${lines[stopped]} and ${lines[started]} in one call`);
    const context = await page.evaluate(() => window.mediaTest.contextState());
    assert.equal(context.sampleRate, 44100);
    await waitFor(page, () => window.mediaTest.contextState().state === 'running', undefined, 10_000);
    assert.deepEqual(await page.evaluate(() => window.mediaTest.warnings()), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('the heartbeat loops with no gap and at -6 dB, every pass the decoded file whole', async () => {
    const { page } = await fresh();
    await page.evaluate(() => {
      window.mediaTest.make({ offline: { seconds: 3 } });
      window.mediaTest.unlock();
      return window.mediaTest.decoded();
    });
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp2', 'heart.mp3'], ['setRepeatCount', 'mp2', 0]]));
    const channels = (await page.evaluate(() => window.mediaTest.render())).map(fromBase64);
    const passes = Math.floor(channels[0].length / reference['heart.mp3'].length);
    assert.ok(passes >= 3, `${passes} passes rendered`);
    for (const [index, channel] of channels.entries())
      assertSoundAt(channel, 0, 'heart.mp3', { passes, label: `heart.mp3, ${passes} passes, channel ${index}` });
    await page.close();
  });

  await check('a sound starts on its first sample, and a new one replaces it from its own first sample', async () => {
    const { page } = await fresh();
    const canSuspend = await page.evaluate(() => window.mediaTest.canSuspendOffline());
    await page.evaluate(() => {
      window.mediaTest.make({ offline: { seconds: 2 } });
      window.mediaTest.unlock();
      return window.mediaTest.decoded();
    });
    const switchFrame = 128 * 200; // a render quantum's start, 0.58 s in: start.mp3 still sounds
    await page.evaluate((frame, canSuspend) => {
      window.mediaTest.run([['openAndPlay', 'mp', 'start.mp3']]);
      if (canSuspend)
        window.mediaTest.runAt(frame, [['openAndPlay', 'mp', 'correct.mp3']]);
    }, switchFrame, canSuspend);
    const [left, right] = (await page.evaluate(() => window.mediaTest.render())).map(fromBase64);
    for (const channel of [left, right]) {
      if (canSuspend) {
        const start = largestDifference(channel, 0, switchFrame, (i) => gain * reference['start.mp3'][i]);
        assert.ok(start.largest < tolerance, `start.mp3 before the switch differs by ${start.largest} at ${start.where}`);
        assertSoundAt(channel, switchFrame, 'correct.mp3');
        assertSilent(channel, switchFrame + reference['correct.mp3'].length, channel.length, 'after correct.mp3');
      } else {
        assertSoundAt(channel, 0, 'start.mp3');
        assertSilent(channel, reference['start.mp3'].length, channel.length, 'after start.mp3');
      }
    }
    if (!canSuspend)
      console.log('note: this browser cannot suspend an offline context; the replacement was checked by its calls only');
    await page.close();
  });

  await check('a missing, a cut and a truncated sound are silent with one warning each, the others play', async () => {
    const { page, errors } = await fresh();
    await page.evaluate(() => {
      window.mediaTest.make({ routes: { 'heart.mp3': '/missing/media/heart.mp3', 'timeout.mp3': '/truncated/media/timeout.mp3', 'incorrect.mp3': '/cut/media/incorrect.mp3' } });
      window.mediaTest.unlockOnClick();
    });
    await page.click('#unlock');
    await page.evaluate(() => window.mediaTest.decoded());
    for (let round = 0; round < 2; ++round) {
      for (const name of ['start.mp3', 'heart.mp3', 'correct.mp3', 'incorrect.mp3', 'timeout.mp3'])
        await page.evaluate((name) => window.mediaTest.run([['openAndPlay', 'mp', name], ['openAndPlay', 'mp2', name]]), name);
    }
    const warnings = await page.evaluate(() => window.mediaTest.warnings());
    assert.equal(warnings.length, 3, warnings.join('\n'));
    for (const name of ['heart.mp3', 'timeout.mp3', 'incorrect.mp3'])
      assert.equal(warnings.filter((w) => w.includes(`"${name}" is silent`)).length, 1, `${name}: ${warnings.join('\n')}`);
    assert.match(warnings.find((w) => w.includes('heart.mp3')), /404/);
    assert.match(warnings.find((w) => w.includes('timeout.mp3')), /cut short/);
    const started = (await page.evaluate(() => window.mediaTest.calls())).filter((c) => c.op === 'start').map((c) => nameFor(c.frames));
    assert.deepEqual(started, ['start.mp3', 'start.mp3', 'correct.mp3', 'correct.mp3', 'start.mp3', 'start.mp3', 'correct.mp3', 'correct.mp3']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('with no sound output the game plays silently, with one warning', async () => {
    const { page, errors } = await fresh();
    await page.evaluate(() => {
      window.mediaTest.make({});
      window.mediaTest.unlockOnClick();
    });
    await page.click('#unlock');
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'start.mp3'], ['openAndPlay', 'mp2', 'heart.mp3'], ['setRepeatCount', 'mp2', 0]]));
    await waitFor(page, () => window.mediaTest.warnings().length > 0);
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'timeout.mp3'], ['stop', 'mp2', undefined]]));
    const warnings = await page.evaluate(() => window.mediaTest.warnings());
    assert.equal(warnings.length, 1, warnings.join('\n'));
    assert.match(warnings[0], /no sound: the sound output did not start/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('with no audio context the game plays silently, with one warning', async () => {
    const { page, errors } = await fresh();
    await page.evaluate(() => {
      window.mediaTest.make({ noContext: true });
      window.mediaTest.unlockOnClick();
    });
    await page.click('#unlock');
    await page.evaluate(() => window.mediaTest.decoded());
    await page.evaluate(() => window.mediaTest.run([['openAndPlay', 'mp', 'start.mp3'], ['openAndPlay', 'mp2', 'heart.mp3'],
      ['setRepeatCount', 'mp2', 0], ['openAndPlay', 'mp', 'timeout.mp3'], ['stop', 'mp2', undefined]]));
    const warnings = await page.evaluate(() => window.mediaTest.warnings());
    assert.equal(warnings.length, 1, warnings.join('\n'));
    assert.match(warnings[0], /no sound/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Intro: after its end, the page is watched for as long again as the longer of the watchdog's
  // limits and a second more, long enough for any second end (from the element or the watchdog).
  // `warning`: the one warning expected; `mayWarn`: none or one like it.
  async function introEnds(route, { warning, mayWarn, skipAfter } = {}) {
    const { page, errors } = await fresh();
    await page.evaluate((route) => {
      window.mediaTest.make(route ? { routes: { 'intro.avi': route } } : {});
      window.mediaTest.unlockOnClick();
      document.querySelector('video').addEventListener('playing', (event) => (window.introPlayingAt ??= event.timeStamp));
    }, route);
    await page.click('#unlock');
    const opened = await page.evaluate(() => {
      window.mediaTest.run([['openAndPlay', 'MediaPlayer1', 'intro.avi']]);
      // Never from inside the call that opened the file.
      return { at: performance.now(), endsInside: window.mediaTest.ends().length };
    });
    assert.equal(opened.endsInside, 0, 'the end came inside the call that opened the video');
    if (skipAfter !== undefined) {
      await waitFor(page, (seconds) => window.mediaTest.video().currentTime > seconds, skipAfter);
      // SKIP, as the core does it: stopped, then released.
      await page.evaluate(() => window.mediaTest.run([['stop', 'MediaPlayer1', undefined], ['setFileName', 'MediaPlayer1', '']]));
      const video = await page.evaluate(() => window.mediaTest.video());
      assert.ok(video.paused && video.src === '', `the stopped video still plays: ${JSON.stringify(video)}`);
      // Past the video's own end and the stall limit after it.
      await page.waitForFunction((until) => performance.now() > until, { timeout: 30_000, polling: 100 }, opened.at + 6400 + watchAfterEndMs);
      assert.deepEqual(await page.evaluate(() => window.mediaTest.ends()), [], 'a stopped intro ended the intro');
    } else {
      await waitFor(page, () => window.mediaTest.ends().length > 0, undefined, 30_000);
      const first = (await page.evaluate(() => window.mediaTest.ends()))[0];
      await page.waitForFunction((until) => performance.now() > until, { timeout: 30_000, polling: 100 }, first + watchAfterEndMs);
      assert.equal((await page.evaluate(() => window.mediaTest.ends())).length, 1, 'the intro ended more than once');
    }
    // The five sounds are fetched once the intro is under way (playing, or gone), never beside its start.
    await waitFor(page, () => performance.getEntriesByType('resource').filter((entry) => entry.name.endsWith('.mp3')).length >= 5);
    const sounds = await page.evaluate(() => ({
      playingAt: window.introPlayingAt ?? null,
      fetched: performance.getEntriesByType('resource').filter((entry) => entry.name.endsWith('.mp3'))
        .map((entry) => ({ name: entry.name.split('/').pop(), at: entry.startTime })),
    }));
    assert.deepEqual(sounds.fetched.map((sound) => sound.name).sort(), [...soundFiles].sort(), 'each sound fetched once');
    const underWay = sounds.playingAt ?? opened.at;
    for (const sound of sounds.fetched)
      assert.ok(sound.at >= underWay, `${sound.name} was fetched ${(underWay - sound.at).toFixed(1)} ms before the intro was under way`);
    const warnings = await page.evaluate(() => window.mediaTest.warnings());
    if (warning)
      assert.ok(warnings.length === 1 && warning.test(warnings[0]), `warnings: ${JSON.stringify(warnings)}`);
    else if (mayWarn)
      assert.ok(warnings.length === 0 || (warnings.length === 1 && mayWarn.test(warnings[0])), `warnings: ${JSON.stringify(warnings)}`);
    else
      assert.deepEqual(warnings, []);
    assert.deepEqual(errors, []);
    const video = await page.evaluate(() => window.mediaTest.video());
    await page.close();
    return { opened, video };
  }

  await check('the intro played to its end ends the intro once, at -6 dB', async () => {
    const { video } = await introEnds(null);
    // WebKit reads the volume back from its media backend (GStreamer), 3e-6 off the level set:
    // some 0.00005 dB, where the nearest wrong level, -5 or -7 dB, is 0.06 away.
    assert.ok(Math.abs(video.volume - gain) < 1e-5, `volume ${video.volume}`);
  });
  await check('a missing intro ends the intro once, with one warning', () => introEnds('/missing/media/intro.webm', { warning: /"intro.avi" cannot be played/ }));
  // What is left of it plays, and then the browser ends it or finds it damaged.
  await check('a truncated intro ends the intro once', () => introEnds('/truncated/media/intro.webm', { mayWarn: /"intro.avi" (cannot be played|stalls)/ }));
  await check('a stalled intro ends the intro once, with one warning', () => introEnds('/stalled/media/intro.webm', { warning: /"intro.avi" stalls \(it has shown nothing new for \d+ ms\)/ }));
  await check('a skipped intro is stopped and never ends the intro', () => introEnds(null, { skipAfter: 0.3 }));
  await test('the test server answered every request as asked', () => assert.deepEqual(server.mistakes, []));
} finally {
  await browser.close();
  await server.close();
  folder.remove();
}


// The page's side of the binding (emcc --extern-post-js, after the module's factory): loads the
// module, and turns every fault that comes back from it into a BrindovaError with its message.
// Its types are in brindova-web.d.ts.
(function (root) {
  'use strict';

  class BrindovaError extends Error {
    constructor(message) {
      super(message);
      this.name = 'BrindovaError';
    }
  }

  const isNode = typeof process === 'object' && process.versions != null && process.versions.node != null;

  function messageOf(error) {
    if (error instanceof Error) return error.message;
    return String(error);
  }

  async function loadBrindova(options) {
    options = options || {};
    const settings = { noInitialRun: true };
    // A module compiled already (a page may compile it while it fetches other files) is only
    // instantiated; its failure ends the load, which emscripten's own loader would otherwise wait on.
    let instantiateFailure = new Promise(() => {});
    if (options.wasmModule) {
      instantiateFailure = new Promise((resolve, reject) => {
        settings.instantiateWasm = (imports, done) => {
          WebAssembly.instantiate(options.wasmModule, imports).then((instance) => done(instance, options.wasmModule)).catch(reject);
          return {};
        };
      });
    } else if (options.wasmBinary) {
      settings.wasmBinary = options.wasmBinary;
    } else if (isNode) {
      // node reads the module from disk itself, beside this file unless told otherwise.
      const path = options.wasmUrl || require('path').join(__dirname, 'brindova-web.wasm');
      try {
        settings.wasmBinary = require('fs').readFileSync(path);
      } catch (error) {
        throw new BrindovaError('the game could not load its WebAssembly module ' + path + ': ' + messageOf(error));
      }
    } else if (options.wasmUrl) {
      settings.locateFile = (file, prefix) => (file.endsWith('.wasm') ? options.wasmUrl : prefix + file);
    }
    let module;
    let aborted = '';
    settings.onAbort = (what) => {
      aborted = messageOf(what);
    };
    settings.printErr = () => {};
    try {
      module = await Promise.race([createBrindovaModule(settings), instantiateFailure]);
    } catch (error) {
      throw new BrindovaError('the game could not start its WebAssembly module: ' + (aborted || messageOf(error)));
    }
    return wrap(module);
  }

  function wrap(module) {
    // A host method that throws: its error is kept here while the module returns, then thrown again.
    let hostFault = null;

    function unwrap(result) {
      if (result.error === undefined) return result.value;
      if (result.error === '' && hostFault !== null) {
        const fault = hostFault;
        hostFault = null;
        throw fault;
      }
      const error = new BrindovaError(result.error || 'the game failed for an unknown reason');
      if (result.forPlayer !== undefined) error.forPlayer = result.forPlayer;
      throw error;
    }

    function keyOf(options) {
      const keyHex = (options && options.keyHex) || '';
      if (typeof keyHex !== 'string') throw new BrindovaError('keyHex must be a string of 64 hex digits');
      return keyHex;
    }

    function text(value, what) {
      if (typeof value !== 'string') throw new BrindovaError(what + ' must be a string');
      return value;
    }

    const coder = {
      makeCode(input, options) {
        const day = (options && options.day) || '';
        return unwrap(module.makeCode(text(input, 'the text'), keyOf(options), text(day, 'the day')));
      },
      newKeyHex() {
        return unwrap(module.newKeyHex());
      },
      checkKey(keyHex) {
        unwrap(module.checkKey(text(keyHex, 'the key')));
      },
    };

    const hostMethods = ['setVisible', 'caption', 'setCaption', 'setText', 'copyPicture', 'setInterval',
      'openAndPlay', 'stop', 'setFileName', 'setRepeatCount', 'secondsSinceMidnight'];

    // A session's seed, as the results server gives it: 16 hex digits; '' for none.
    function seedOf(options) {
      const seed = options && options.seed;
      if (seed === undefined || seed === null) return '';
      if (typeof seed !== 'string' || !/^[0-9a-fA-F]{16}$/.test(seed)) throw new BrindovaError('the seed must be a string of 16 hex digits');
      return seed;
    }

    function createGame(host, options) {
      for (const name of hostMethods)
        if (typeof host[name] !== 'function') throw new BrindovaError('the host has no method ' + name);
      const keyHex = keyOf(options);
      if (keyHex !== '') coder.checkKey(keyHex);
      const seed = seedOf(options);
      const guardedHost = {};
      // The clock the game's log is kept on, when the host has one: the one its timers run on.
      const optionalMethods = typeof host.now === 'function' ? ['now'] : [];
      for (const name of [...hostMethods, ...optionalMethods]) {
        guardedHost[name] = function (...args) {
          try {
            return host[name](...args);
          } catch (error) {
            hostFault = error;
            throw error;
          }
        };
      }
      let game = new module.PageGame(guardedHost, keyHex, seed);
      // A game that keeps a log notes when the page is hidden and shown again, as the browser says
      // it at once: a page frozen in the background delivers nothing meanwhile that could tell.
      let stopWatching = () => {};
      const page = typeof document === 'object' && document !== null ? document : null;
      if (seed !== '' && page !== null && typeof page.addEventListener === 'function') {
        const note = () => {
          if (game !== null) game.noteHidden(page.visibilityState === 'hidden');
        };
        page.addEventListener('visibilitychange', note);
        stopWatching = () => page.removeEventListener('visibilitychange', note);
        note();
      }
      return {
        deliver(event, index) {
          if (game === null) throw new BrindovaError('the game has been disposed of');
          return unwrap(game.deliver(text(event, 'the event'), index === undefined ? 0 : index));
        },
        logJson() {
          if (game === null) throw new BrindovaError('the game has been disposed of');
          return unwrap(game.logJson());
        },
        clockCheckpoint() {
          if (game === null) throw new BrindovaError('the game has been disposed of');
          return unwrap(game.clockCheckpoint());
        },
        dispose() {
          stopWatching();
          if (game !== null) game.delete();
          game = null;
        },
      };
    }

    // The tables both windows read; they never change, so they are made once.
    let layoutTable = null;
    let texts = null;
    let words = null;
    let levels = null;

    function eventOf(event, what) {
      if (event === null) throw new BrindovaError(what);
      return event;
    }

    return {
      vocabulary: () => words || (words = module.vocabulary()),
      clickEvent: (control, index) => module.clickEvent(text(control, 'the control'), index === undefined ? 0 : index),
      tickEvent: (timer) => eventOf(module.tickEvent(text(timer, 'the timer')), 'there is no timer ' + timer),
      eventText: (event, index) => module.eventText(text(event, 'the event'), index === undefined ? 0 : index),
      keyAction: (key, modified, repeated, focused, reachable) =>
        module.keyAction(text(key, 'the key'), !!modified, !!repeated, focused, (control, index) => !!reachable(control, index)),
      focusChange: (control, shown) => module.focusChange(text(control, 'the control'), !!shown),
      faultForPlayer: (message) => module.faultForPlayer(String(message)),
      newIntroWatchdog: () => new module.IntroWatchdog(),
      coder,
      createGame,
      windowStartState: () => module.windowStartState(),
      windowLayout: () => layoutTable || (layoutTable = module.windowLayout()),
      playerTexts: () => texts || (texts = module.playerTexts()),
      mediaLevels: () => levels || (levels = Object.freeze(module.mediaLevels())),
      questionTexts: () => module.questionTexts(),
      keyResponse: (key, modified, repeated, reachable) =>
        module.keyResponse(key, !!modified, !!repeated, !!reachable.skip, !!reachable.question, !!reachable.focusedImage),
      movedFocus: (focused, key) => module.movedFocus(focused, key),
    };
  }

  // emcc exports the module's factory to CommonJS after this script; the two names go with it.
  createBrindovaModule.loadBrindova = loadBrindova;
  createBrindovaModule.BrindovaError = BrindovaError;
  root.loadBrindova = loadBrindova;
  root.BrindovaError = BrindovaError;
})(typeof globalThis !== 'undefined' ? globalThis : this);

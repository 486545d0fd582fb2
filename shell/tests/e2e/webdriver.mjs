// Drives the real shell binary through WebKit's WebDriver (Debian's
// webkit2gtk-driver) on a private X server. The shell only accepts being
// driven when started with --automation, which the session passes.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** An X server on the first free display; `display` is its name (":N"). */
export async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'inherit', 'pipe'],
  });
  const [chunk] = await once(xvfb.stdio[3], 'data');
  return { display: `:${String(chunk).trim()}`, stop: () => xvfb.kill() };
}

/** WebKitWebDriver with the given environment (the shell inherits it). */
// The environment of a shell under test: a private home (its web storage
// stays apart from the user's) on the test's X server.
export function shellEnvironment(display, home) {
  return {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    NO_AT_BRIDGE: '1',
    // The page's process outlives the closed window by a moment; without a
    // shader cache it writes nothing into the home removed afterwards.
    MESA_SHADER_CACHE_DISABLE: 'true',
    // No session bus here: keep the file chooser's settings in memory.
    GSETTINGS_BACKEND: 'memory',
  };
}

/** Every process started by `pid`, children first found, at any depth. */
export function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The name in parentheses may hold spaces: the parent follows its closing one.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), parent);
    } catch {
      // Ended meanwhile.
    }
  }
  const found = [];
  const queue = [pid];
  while (queue.length > 0) {
    const current = queue.shift();
    for (const [child, parent] of parents) {
      if (parent === current) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/**
 * Waits until every process of `pids` has ended, killing what remains after
 * 20 s: the web view's page and network processes go on writing their caches
 * for a moment after the shell has gone.
 */
export async function processesEnded(pids) {
  for (let waited = 0; waited < 30_000; waited += 100) {
    const left = pids.filter(alive);
    if (left.length === 0) return;
    if (waited === 20_000) for (const pid of left) process.kill(pid, 'SIGKILL');
    await sleep(100);
  }
}

export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt += 1) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch (error) {
      if (attempt > 100) throw new Error(`WebKitWebDriver did not start: ${error}`);
    }
    await sleep(100);
  }
  // Ends `shell` (when given) and the driver, then waits for every process they started.
  const stop = async (shell) => {
    const started = descendants(driver.pid);
    await shell?.close().catch(() => {});
    driver.kill();
    await processesEnded(started);
  };
  return { base, pid: driver.pid, stop };
}

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
  return answer.value;
}

// The key under which WebDriver answers an element reference.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** WebDriver's codes for keys that have no character. */
export const KEYS = { enter: '\uE007', control: '\uE009', release: '\uE000' };

/** A session opens a new shell process; closing it closes the window and the process. */
export async function openShell(driverBase, binary) {
  const { sessionId } = await command(driverBase, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
  });
  const path = `/session/${sessionId}`;
  const element = async (css) => {
    const found = await command(driverBase, 'POST', `${path}/element`, { using: 'css selector', value: css });
    return found[ELEMENT];
  };
  const shell = {
    url: () => command(driverBase, 'GET', `${path}/url`),
    close: () => command(driverBase, 'DELETE', path),
    /**
     * Runs `fn(...args)` in the page and gives `{ value }` or `{ error }` (the
     * rejection's message), so that refusals can be asserted on.
     */
    async run(fn, ...args) {
      const script = `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn})(...Array.from(arguments).slice(0, -1)))
          .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`;
      return command(driverBase, 'POST', `${path}/execute/async`, { script, args });
    },
    /** Calls a native command through the page's bridge object. */
    invoke(commande, args) {
      return shell.run((c, a) => window.__ziridarivoNatif.invoke(c, a), commande, args);
    },
    /** Clicks the first element matching `css` as the user's pointer would. */
    async click(css) {
      await command(driverBase, 'POST', `${path}/element/${await element(css)}/click`, {});
    },
    /** Types `text` into the first element matching `css` (WebDriver key codes allowed). */
    async type(css, text) {
      await command(driverBase, 'POST', `${path}/element/${await element(css)}/value`, { text });
    },
    async waitFor(fn, what, timeoutMs = 15000, ...args) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const { value } = await shell.run(fn, ...args);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    },
  };
  return shell;
}

/**
 * The user at the test's X server, played by events sent to it with xdotool.
 * There is no window manager: a new window gets the keyboard focus here.
 */
export function userAtDisplay(env) {
  const xdotool = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8', timeout: 20_000 });
  /** The ids of the windows shown now. */
  const visibleWindows = () =>
    new Set(xdotool('search', '--onlyvisible', '--name', '.').stdout.trim().split('\n').filter(Boolean));
  /** Waits for a window that is not one of `before` and gives it the keyboard focus; gives its id. */
  async function focusNewWindow(before, what, timeoutMs = 15_000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const window = [...visibleWindows()].find((id) => !before.has(id));
      if (window !== undefined && xdotool('windowfocus', '--sync', window).status === 0) return window;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await sleep(100);
    }
  }
  return { xdotool, visibleWindows, focusNewWindow };
}

/**
 * Asks the shell for a folder (`dialogue_dossier`) and answers its GTK
 * chooser with `folder`, typed as the user would; gives the page's answer.
 * There is no window manager: the new dialog gets the keyboard focus here.
 */
export async function chooseFolderInDialog(shell, env, folder) {
  const { xdotool, visibleWindows, focusNewWindow } = userAtDisplay(env);
  const before = visibleWindows();
  await shell.run(() => {
    window.__dossierChoisi = 'en attente';
    window.__ziridarivoNatif.invoke('dialogue_dossier', {}).then(
      (value) => (window.__dossierChoisi = value),
      (error) => (window.__dossierChoisi = `refus: ${error.message}`),
    );
  });
  await focusNewWindow(before, 'the folder dialog');
  await sleep(300);
  // The chooser opens on recent files, where a typed path leads nowhere:
  // from the home folder, the location field takes the path and Enter
  // chooses it.
  xdotool('key', 'alt+Home');
  await sleep(500);
  xdotool('key', 'ctrl+l');
  await sleep(300);
  xdotool('key', 'ctrl+a');
  xdotool('type', `${folder}/`);
  await sleep(1000);
  xdotool('key', 'Return');
  for (let attempt = 0; ; attempt += 1) {
    const { value } = await shell.run(() => window.__dossierChoisi);
    if (value !== 'en attente') return value;
    if (attempt > 150) throw new Error('timed out waiting for the folder chosen');
    await sleep(100);
  }
}

/**
 * What a journey through the shell starts with: a private home, a folder for
 * the files it writes, an X server, the driver, and the shell open on them;
 * `extraEnv` is added to the shell's environment. `stop()` ends them all and
 * removes both folders.
 */
export async function startShellJourney(binary, name, extraEnv = {}) {
  const journey = {
    home: mkdtempSync(join(tmpdir(), `zir-${name}-home-`)),
    files: mkdtempSync(join(tmpdir(), `zir-${name}-files-`)),
  };
  journey.stop = async () => {
    await journey.driver?.stop(journey.shell);
    journey.xvfb?.stop();
    rmSync(journey.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    rmSync(journey.files, { recursive: true, force: true });
  };
  try {
    journey.xvfb = await startXvfb();
    journey.env = { ...shellEnvironment(journey.xvfb.display, journey.home), ...extraEnv };
    journey.driver = await startDriver(journey.env);
    journey.shell = await openShell(journey.driver.base, binary);
    return journey;
  } catch (error) {
    await journey.stop();
    throw error;
  }
}

/** Presses the enabled button whose text is `text` inside `scope`, as the pointer would. */
export function pressButton(shell, scope, text, timeoutMs = 60_000) {
  return shell.waitFor(
    (s, t) => {
      const button = [...document.querySelectorAll(`${s} button`)].find(
        (b) => b.textContent.trim() === t && !b.disabled,
      );
      button?.click();
      return button !== undefined;
    },
    `the button ${text}`,
    timeoutMs,
    scope,
    text,
  );
}

/** Types `value` into the field labelled `label` inside `scope`, key by key. */
export async function fillField(shell, scope, label, value, timeoutMs = 60_000) {
  await shell.waitFor(
    (s, l) => {
      const found = [...document.querySelectorAll(`${s} label`)].find((e) => e.textContent.trim() === l);
      const input = found && document.getElementById(found.htmlFor);
      document.querySelector('[data-e2e-champ]')?.removeAttribute('data-e2e-champ');
      input?.setAttribute('data-e2e-champ', '');
      return input !== undefined && input !== null;
    },
    `the field ${label}`,
    timeoutMs,
    scope,
    label,
  );
  await shell.type('[data-e2e-champ]', value);
}

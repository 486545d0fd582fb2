// Measures the genogram editor in Chromium on the 300-person generated
// genogram (the engine benchmarks' family): a structural edit (adding a
// child) until the laid-out drawing is on screen, a first-name keystroke
// until it is on screen, and whether panning makes anything be drawn again.
// Not a test: it prints medians and never fails on a figure.
//   node e2e/editor-bench.mjs [runs]
// With BENCH_PROFIL=1 the runs are traced (Chrome's performance tools over
// CDP) and where the main thread spends the measured time is printed: script
// by function and by file, and the browser's own style, layout and paint.
//
// The application is built in the `mesure` mode (a production build in which
// the editor is reachable as `window.editeurEssai`), into a temporary folder.

import { median, ms, openGeneratedRecord, PERSONS } from './bench-editor.mjs';
import { analyserTrace, tracer } from './bench-profil.mjs';

const RUNS = Number(process.argv[2] ?? 15);
const BUDGETS = { ajout: 100, frappe: 16 };

// ---- Inside the page ---------------------------------------------------------
// Each measure starts with a mark, makes one change through the editor's
// operations, and ends at the start of the first frame whose DOM holds the
// whole change (an added person shown, with its lines), the frame that
// paints it (style, layout and paint of that frame follow). Work the editor leaves for after the paint, such as the store
// write, is not counted; its cost is printed apart.

const inPage = {
  /** Resolves with the time of the first frame where `ready()` holds. */
  installer() {
    window.apresPeinture = (ready) =>
      new Promise((resolve) => {
        const frame = () => {
          if (ready()) resolve(performance.now());
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
    // Where the time of a change goes, summed over calls.
    const { controleur } = window.editeurEssai;
    const session = controleur.session;
    window.couts = { commande: 0, vue: 0, dossier: 0, dessin: 0, appelsDessin: 0, lignesDessinees: 0 };
    // The relation drawings: time, engine calls and lines drawn.
    const { dessin } = window.editeurEssai;
    for (const nom of ['dessinRelationCanevas', 'dessinsRelationsCanevas']) {
      const original = dessin[nom];
      if (typeof original !== 'function') continue;
      dessin[nom] = (...args) => {
        const debut = performance.now();
        try {
          return original(...args);
        } finally {
          window.couts.dessin += performance.now() - debut;
          window.couts.appelsDessin += 1;
          window.couts.lignesDessinees += nom === 'dessinsRelationsCanevas' ? args[0].length : 1;
        }
      };
    }
    for (const [methode, cle] of [
      ['commande', 'commande'],
      ['vue', 'vue'],
      ['vueDepuis', 'vue'],
      ['dossier', 'dossier'],
    ]) {
      // The editor of another version may lack one of them.
      if (typeof session[methode] !== 'function') continue;
      const original = session[methode].bind(session);
      session[methode] = (...args) => {
        const debut = performance.now();
        try {
          return original(...args);
        } finally {
          window.couts[cle] += performance.now() - debut;
        }
      };
    }
  },

  async ajout(personne) {
    const { controleur } = window.editeurEssai;
    controleur.surClicNoeud(personne);
    const avant = new Set(controleur.vue().nodes.map((n) => n.id));
    for (const cle of Object.keys(window.couts)) window.couts[cle] = 0;
    performance.mark('ajout-debut');
    controleur.operations.ficheMembre.onAddRelation('enfant', { firstName: 'Nouveau', gender: 'homme' });
    const nouveaux = controleur.vue().nodes.filter((n) => !avant.has(n.id) && n.type === 'genogram');
    const id = nouveaux[0].id;
    // Drawn: the new person shown, and every line to it drawn.
    const lignes = controleur
      .vue()
      .edges.filter((e) => e.source === id || e.target === id)
      .map((e) => e.id);
    const ligneDessinee = (ligne) =>
      (document.querySelector(`.react-flow__edge[data-id="${ligne}"] path`)?.getAttribute('d') ?? '') !== '';
    const fin = await window.apresPeinture(() => {
      const el = document.querySelector(`.react-flow__node[data-id="${id}"]`);
      return el !== null && getComputedStyle(el).visibility !== 'hidden' && lignes.every(ligneDessinee);
    });
    const mesure = performance.measure('ajout', { start: 'ajout-debut', end: fin });
    // Once the store has the change too.
    await controleur.enregistre();
    const couts = { ...window.couts };
    controleur.operations.historique.annuler();
    await window.apresPeinture(() => document.querySelector(`.react-flow__node[data-id="${id}"]`) === null);
    // The undo's write would otherwise fall into the next run's window.
    await controleur.enregistre();
    return { duree: mesure.duration, couts };
  },

  async frappe({ personne, texte }) {
    const { controleur } = window.editeurEssai;
    const nom = () =>
      document.querySelector(`.react-flow__node[data-id="${personne}"] .vue-personne-nom`)?.textContent ?? '';
    // The sheet edits the selected person.
    if (controleur.getSnapshot().personne !== personne) controleur.surClicNoeud(personne);
    for (const cle of Object.keys(window.couts)) window.couts[cle] = 0;
    performance.mark('frappe-debut');
    controleur.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', texte);
    const fin = await window.apresPeinture(() => nom().startsWith(texte));
    const mesure = performance.measure('frappe', { start: 'frappe-debut', end: fin });
    await controleur.enregistre();
    return { duree: mesure.duration, couts: { ...window.couts } };
  },

  /** Counts the engine's drawing calls and the editor's view rebuilds while `pan()` runs. */
  compterPendant() {
    const { controleur, dessin } = window.editeurEssai;
    const appels = {
      symbolePersonne: 0,
      annotationsPersonne: 0,
      dessinRelationCanevas: 0,
      dessinsRelationsCanevas: 0,
      vue: 0,
    };
    for (const nom of ['symbolePersonne', 'annotationsPersonne', 'dessinRelationCanevas', 'dessinsRelationsCanevas']) {
      const original = dessin[nom];
      if (typeof original !== 'function') continue;
      dessin[nom] = (...args) => {
        appels[nom] += 1;
        return original(...args);
      };
    }
    for (const nom of ['vue', 'vueDepuis']) {
      const original = controleur.session[nom];
      if (typeof original !== 'function') continue;
      controleur.session[nom] = (...args) => {
        appels.vue += 1;
        return original.apply(controleur.session, args);
      };
    }
    window.appelsPendantPan = appels;
  },
};

// ---- Profile of the measured windows ---------------------------------------------
const PROFIL = Boolean(process.env.BENCH_PROFIL);

async function main() {
  const { page, context, close } = await openGeneratedRecord({
    name: 'editor-bench',
    recordId: 'patient-1765000000000-bench1',
    // Readable function names in a profile.
    minify: !PROFIL,
    beforeLoad: (page) => {
      if (process.env.BENCH_TRACE) page.on('console', (m) => console.error('console:', m.text()));
    },
  });
  try {
    await page.evaluate(inPage.installer);
    const nodes = await page.evaluate(() => window.editeurEssai.controleur.vue().nodes.length);
    console.log(`${PERSONS} persons (${nodes} nodes with union points and frames), ${RUNS} runs each`);

    // Persons without a partner: their first child comes with a new union, no question asked.
    const personnes = await page.evaluate(() => {
      const { nodes, edges } = window.editeurEssai.controleur.vue();
      const enCouple = new Set(edges.filter((e) => /^union-(left|right)$/.test(e.targetHandle)).map((e) => e.source));
      return nodes.filter((n) => n.type === 'genogram' && !enCouple.has(n.id)).map((n) => n.id);
    });
    const ajouts = [];
    let finTrace = PROFIL ? await tracer(page) : null;
    for (let i = 0; i < RUNS; i += 1) {
      ajouts.push(await page.evaluate(inPage.ajout, personnes[(i * 37) % personnes.length]));
    }
    if (finTrace) await analyserTrace(await finTrace(), 'ajout');
    const frappes = [];
    const cible = personnes[Math.floor(personnes.length / 2)];
    finTrace = PROFIL ? await tracer(page) : null;
    for (let i = 0; i < RUNS; i += 1) {
      frappes.push(await page.evaluate(inPage.frappe, { personne: cible, texte: 'Marguerite'.slice(0, (i % 9) + 2) }));
    }
    if (finTrace) await analyserTrace(await finTrace(), 'frappe');

    await page.evaluate(inPage.compterPendant);
    const pane = page.locator('.react-flow__pane');
    const box = await pane.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 30; i += 1) {
      await page.mouse.wheel(i % 2 ? 40 : -25, 30);
      await page.waitForTimeout(16);
    }
    await page.waitForTimeout(300);
    const pan = await page.evaluate(() => window.appelsPendantPan);

    const rapport = (nom, mesures, budget) => {
      const m = median(mesures.map((x) => x.duree));
      const part = (cle) => median(mesures.map((x) => x.couts[cle]));
      console.log(
        `${nom}: median ${ms(m)} (budget ${budget} ms${m > budget ? ', MISSED' : ''}); ` +
          `min ${ms(Math.min(...mesures.map((x) => x.duree)))}, max ${ms(Math.max(...mesures.map((x) => x.duree)))}; ` +
          `engine command ${ms(part('commande'))}, engine view ${ms(part('vue'))}, ` +
          `relation drawings ${ms(part('dessin'))} (${part('appelsDessin')} calls, ${part('lignesDessinees')} lines); ` +
          `after the paint, record fields for the store ${ms(part('dossier'))}`,
      );
    };
    rapport('structural edit (add a child) until drawn', ajouts, BUDGETS.ajout);
    rapport('first-name keystroke until drawn', frappes, BUDGETS.frappe);
    console.log(`while panning: ${JSON.stringify(pan)} (all 0 means nothing was drawn or derived again)`);
    await context.close();
  } finally {
    await close();
  }
}

await main();

// Measures opening the print preview in Chromium on the 300-person generated
// genogram (the engine benchmarks' family): from the editor's operation until
// the first frame that holds the sheet's drawing, legend and footer. Not a
// test: it prints medians and never fails on a figure. Beside the elapsed
// time it prints the main thread's processor time over the same window.
//   node e2e/apercu-bench.mjs [runs]
//
// The application is built in the `mesure` mode (a production build in which
// the editor is reachable as `window.editeurEssai`), into a temporary folder.

import { median, ms, openGeneratedRecord, PERSONS } from './bench-editor.mjs';

const RUNS = Number(process.argv[2] ?? 15);
const BUDGET_MS = 300;

/** In the page: `window.apresPeinture(ready)` resolves with the time of the first frame where `ready()` holds. */
function installer() {
  window.apresPeinture = (condition) =>
    new Promise((resolve) => {
      const frame = () => (condition() ? resolve(performance.now()) : requestAnimationFrame(frame));
      requestAnimationFrame(frame);
    });
}

/** In the page: opens the preview; the time from the operation to the first frame whose DOM holds the whole sheet. */
async function ouvrir() {
  const { controleur } = window.editeurEssai;
  const pret = () =>
    document.querySelector('.apercu-dessin svg') !== null &&
    document.querySelector('.apercu-legende li') !== null &&
    document.querySelector('.apercu-pied') !== null;
  performance.mark('apercu-debut');
  controleur.operations.actions.ouvrirApercu();
  const fin = await window.apresPeinture(pret);
  const mesure = performance.measure('apercu', { start: 'apercu-debut', end: fin });
  return { duree: mesure.duration, personnes: document.querySelector('.apercu-pied').textContent };
}

async function fermer() {
  window.editeurEssai.controleur.operations.actions.fermerApercu();
  await window.apresPeinture(() => document.querySelector('.apercu-impression') === null);
}

async function main() {
  const { page, context, close } = await openGeneratedRecord({
    name: 'apercu-bench',
    recordId: 'patient-1765000000000-bench3',
  });
  try {
    // The main thread's processor time as well: on a machine busy with other
    // work, the elapsed time also counts the moments the page waited for a core.
    await page.evaluate(installer);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const tempsProcesseur = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;

    const mesures = [];
    const processeur = [];
    let pied = '';
    for (let i = 0; i < RUNS; i += 1) {
      const avant = await tempsProcesseur();
      const { duree, personnes } = await page.evaluate(ouvrir);
      processeur.push((await tempsProcesseur()) - avant);
      await page.evaluate(fermer);
      mesures.push(duree);
      pied = personnes;
    }
    console.log(`${PERSONS} persons, ${RUNS} runs; the sheet says: ${pied}`);
    console.log(
      `print preview open: median ${ms(median(mesures))} (min ${ms(Math.min(...mesures))}, ` +
        `max ${ms(Math.max(...mesures))}; budget ${BUDGET_MS} ms)`,
    );
    console.log(`  main-thread processor time: median ${ms(median(processeur))}`);
  } finally {
    await close();
  }
}

await main();

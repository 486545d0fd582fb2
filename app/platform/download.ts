/** Offers a text as a file the user saves under the given name. */
export function offerTextDownload(fileName: string, text: string, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mimeType }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    link.style.display = 'none';
    // Some engines ignore a click on a link that is not in the document.
    document.body.appendChild(link);
    try {
      link.click();
    } finally {
      link.remove();
    }
  } finally {
    // The click has handed the blob to the download by the next task; revoking
    // in the same task can cancel it in some web views.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}

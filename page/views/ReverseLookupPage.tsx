// Placeholder until the reverse lookup view lands.
export function ReverseLookupPage() {
  return <div />;
}
